#pragma once
// Whole decimal numbers in text, read strictly: the text holds the number and nothing else
// (no blanks, no base prefix), and a number that does not fit the type is refused. A
// refused text leaves `value` as it was.

#include <charconv>
#include <concepts>
#include <string_view>
#include <system_error>

namespace platform {

namespace detail {
// The whole text as one number of type T, or false with `value` untouched.
template <std::integral T>
bool FromCharsWhole(std::string_view text, T& value)
{
    T parsed{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    if (error != std::errc() || end != text.data() + text.size())
        return false;
    value = parsed;
    return true;
}
constexpr bool StartsWithDigit(std::string_view text) { return !text.empty() && text.front() >= '0' && text.front() <= '9'; }
} // namespace detail

// Digits only.
template <std::integral T>
bool ParseDigits(std::string_view text, T& value)
{
    return detail::StartsWithDigit(text) && detail::FromCharsWhole(text, value);
}

// Digits after an optional '+' or '-'.
template <std::signed_integral T>
bool ParseSignedDecimal(std::string_view text, T& value)
{
    if (!text.empty() && text.front() == '+')
        return ParseDigits(text.substr(1), value);
    // from_chars takes the '-' itself, so the most negative value is read as a whole.
    const std::string_view digits = !text.empty() && text.front() == '-' ? text.substr(1) : text;
    return detail::StartsWithDigit(digits) && detail::FromCharsWhole(text, value);
}

} // namespace platform
