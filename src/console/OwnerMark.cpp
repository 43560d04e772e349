/*
 * Formats, parses and checks the owner mark "<pid>.<start time>". OwnMark pairs this process's id
 * with its start time, and ProcessOwnerMark reads another process's environment value and parses
 * it. OwnerRunning compares the start time the named id has now with the recorded one.
 * MarkedEnvironment builds a child's NUL-separated block, replacing any inherited mark with ours.
 */
#include "OwnerMark.h"

#include "platform/Decimal.h"
#include "platform/ProcessSnapshot.h"

#include <charconv>
#include <unistd.h>

extern char** environ;

namespace console {

namespace {

template <typename T>
bool ParseDecimal(std::string_view text, T& value)
{
    return platform::ParseDigits(text, value);
}

} // namespace

std::string FormatOwnerMark(const TOwnerMark& mark)
{
    return std::to_string(mark.Pid) + "." + std::to_string(mark.StartTime);
}

std::optional<TOwnerMark> ParseOwnerMark(std::string_view text)
{
    const auto dot = text.find('.');
    if (dot == std::string_view::npos)
        return std::nullopt;
    TOwnerMark mark;
    // Splits at the first dot: "1234.5678" gives Pid 1234 and StartTime 5678, while "0.5678" fails
    // because the id must be above 0.
    if (!ParseDecimal(text.substr(0, dot), mark.Pid) || mark.Pid <= 0 || !ParseDecimal(text.substr(dot + 1), mark.StartTime))
        return std::nullopt;
    return mark;
}

std::optional<TOwnerMark> OwnMark()
{
    const pid_t self = ::getpid();
    const auto start = platform::kernel32::ProcessStartTime(self);
    if (!start)
        return std::nullopt;
    return TOwnerMark{self, *start};
}

std::optional<TOwnerMark> ProcessOwnerMark(pid_t pid)
{
    const auto value = platform::kernel32::ProcessEnvironmentValue(pid, OwnerMarkName);
    return value ? ParseOwnerMark(*value) : std::nullopt;
}

bool OwnerRunning(const TOwnerMark& mark)
{
    // If the id has been given to a newer process, its start time differs, so the old owner is no
    // longer counted as running.
    return platform::kernel32::ProcessStartTime(mark.Pid) == mark.StartTime;
}

std::string MarkedEnvironment()
{
    std::string block;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        const std::string_view text(*entry);
        if (text.empty()) // would end the block early
            continue;
        // The size check keeps the index in range, and only the exact name followed by '=' is
        // dropped; "XIUHENG_OWNER2=x" is kept.
        if (text.size() > OwnerMarkName.size() && text.starts_with(OwnerMarkName) && text[OwnerMarkName.size()] == '=')
            continue;
        block.append(text).push_back('\0');
    }
    if (const auto mark = OwnMark())
        block.append(OwnerMarkName).append("=").append(FormatOwnerMark(*mark)).push_back('\0');
    // This second NUL after the last entry's own ends the block.
    block.push_back('\0');
    return block;
}

} // namespace console
