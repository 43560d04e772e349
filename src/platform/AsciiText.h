#pragma once
// Small byte-text helpers shared by every layer. Text here is code-page bytes: only the
// ASCII letters have a case, and every other byte (a GBK trail byte included) is itself.

#include <string>
#include <string_view>

namespace platform::ascii {

constexpr char ToLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
constexpr char ToUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

inline std::string Lower(std::string s)
{
    for (char& c : s)
        c = ToLower(c);
    return s;
}

// Equal but for the case of ASCII letters.
constexpr bool SameText(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (ToLower(a[i]) != ToLower(b[i]))
            return false;
    return true;
}

constexpr bool EndsWithText(std::string_view s, std::string_view suffix)
{
    return s.size() >= suffix.size() && SameText(s.substr(s.size() - suffix.size()), suffix);
}

// Three kinds of "blank", each where its reader draws the line:
// a space or a tab: separates command-line arguments and surrounds HTTP header values;
constexpr bool IsSpaceOrTab(char c) { return c == ' ' || c == '\t'; }
// white space that does not end a line (space, tab, vertical tab, form feed): surrounds
// profile names and values;
constexpr bool IsSpaceNotLineBreak(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }
// any control character or the space (1 to 32): separates the entries of a count list.
constexpr bool IsControlOrSpace(char c) { return c >= 1 && c <= 32; }

// s without the spaces and tabs around it.
inline std::string Trim(std::string_view s)
{
    while (!s.empty() && IsSpaceOrTab(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsSpaceOrTab(s.back()))
        s.remove_suffix(1);
    return std::string(s);
}

} // namespace platform::ascii
