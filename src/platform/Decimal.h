#pragma once
// Whole decimal numbers in text, read strictly: the text holds the number and nothing else
// (no blanks, no base prefix), and a number that does not fit the type is refused. A
// refused text leaves `value` as it was.

#include <charconv>
#include <concepts>
#include <string_view>
#include <system_error>

namespace platform {

// Digits only.
template <std::integral T>
bool ParseDigits(std::string_view text, T& value)
{
    if (text.empty() || text.front() < '0' || text.front() > '9')
        return false;
    T parsed{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    if (error != std::errc() || end != text.data() + text.size())
        return false;
    value = parsed;
    return true;
}

// Digits after an optional '+' or '-'.
template <std::signed_integral T>
bool ParseSignedDecimal(std::string_view text, T& value)
{
    if (!text.empty() && text.front() == '+')
        return ParseDigits(text.substr(1), value);
    // from_chars takes the '-' itself, so the most negative value is read as a whole.
    const std::string_view digits = !text.empty() && text.front() == '-' ? text.substr(1) : text;
    if (digits.empty() || digits.front() < '0' || digits.front() > '9')
        return false;
    T parsed{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    if (error != std::errc() || end != text.data() + text.size())
        return false;
    value = parsed;
    return true;
}

} // namespace platform
