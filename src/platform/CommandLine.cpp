/*
 * Splits a command line in one pass over the index i: leading blanks are skipped, the program word
 * is read under its own rules, then each argument is built until an unquoted blank.
 */
#include "CommandLine.h"

#include "AsciiText.h"

namespace platform {

namespace {
constexpr bool IsBlank(char c) { return ascii::IsSpaceOrTab(c); }
} // namespace

std::vector<std::string> CommandLineToArgv(std::string_view s)
{
    std::vector<std::string> argv;
    std::size_t i = 0;
    const std::size_t n = s.size();
    while (i < n && IsBlank(s[i]))
        ++i;
    if (i == n)
        return argv;

    // The program word.
    std::string program;
    // No escapes here, and a missing closing quote takes the rest of the line; text right after
    // the closing quote, as in "a b"c, starts the first argument.
    if (s[i] == '"') {
        ++i;
        while (i < n && s[i] != '"')
            program += s[i++];
        if (i < n)
            ++i; // the closing quote
    } else {
        while (i < n && !IsBlank(s[i]))
            program += s[i++];
    }
    argv.push_back(std::move(program));

    // The arguments.
    for (;;) {
        while (i < n && IsBlank(s[i]))
            ++i;
        if (i == n)
            break;
        std::string arg;
        bool quoted = false;
        while (i < n && (quoted || !IsBlank(s[i]))) {
            const char c = s[i];
            if (c == '\\') {
                std::size_t slashes = 0;
                while (i < n && s[i] == '\\') {
                    ++slashes;
                    ++i;
                }
                // Before a quote, 3 backslashes give one backslash and a literal quote; 2 give one
                // backslash and leave the quote to toggle quoting.
                if (i < n && s[i] == '"') {
                    arg.append(slashes / 2, '\\');
                    if (slashes % 2 == 1) {
                        arg += '"';
                        ++i;
                    }
                } else {
                    arg.append(slashes, '\\');
                }
            } else if (c == '"') {
                // Outside quotes the pair just toggles twice, so a bare "" word becomes an empty
                // argument.
                if (quoted && i + 1 < n && s[i + 1] == '"') {
                    arg += '"';
                    i += 2;
                } else {
                    quoted = !quoted;
                    ++i;
                }
            } else {
                arg += c;
                ++i;
            }
        }
        argv.push_back(std::move(arg));
    }
    return argv;
}

} // namespace platform
