#pragma once
// The mark that every process the console runner starts carries in its environment, and
// hands on to whatever it starts in turn: XIUHENG_OWNER=<id>.<start time> of the program
// that ran it. The start time makes the mark name one program process for good, even once
// its id has been given to another, so a marked process whose owner no longer runs is known
// to be left from a run of ours that ended with the program (killed, crashed), and a marked
// process whose owner runs belongs to a live run and is nobody's leftover.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace console {

inline constexpr std::string_view OwnerMarkName = "XIUHENG_OWNER";

struct TOwnerMark {
    pid_t Pid = 0;
    std::uint64_t StartTime = 0;
    bool operator==(const TOwnerMark&) const = default;
};

std::string FormatOwnerMark(const TOwnerMark& mark);
// Exactly "<id>.<start time>" in decimal, the id above 0; anything else is not our mark.
std::optional<TOwnerMark> ParseOwnerMark(std::string_view text);

// This process's mark; nothing in the unlikely case that its start time cannot be read.
std::optional<TOwnerMark> OwnMark();

// The mark a process carries; nothing when it carries none, or none of our form, or when it
// has gone.
std::optional<TOwnerMark> ProcessOwnerMark(pid_t pid);

// True while the program process the mark names runs.
bool OwnerRunning(const TOwnerMark& mark);

// An environment block for a child (see platform::CreateProcessA): ours, with the mark set
// to this process's in place of any mark we inherited.
std::string MarkedEnvironment();

} // namespace console
