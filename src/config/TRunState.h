#pragma once
// The run state: what system.ini holds, in memory, plus the progress of the item being run.
// Process-wide and used on the window thread only; TConfig owns it.

#include <cstdint>
#include <string>

namespace config {

struct TRunState {
    // The six hardening items, index 0 to 5 for items 1 to 6.
    static constexpr int ItemCount = 6;

    // ClientVersion: the version of the scripts in use (bytes in the system code page).
    std::string StoredVersion;
    // Steps as the file or the update descriptor gave it; written back as it stands.
    std::string StepsText;
    // Progress steps of items 1 to 6, index = the item button's Tag.
    std::int32_t ItemStepCounts[ItemCount] = {};
    // CommandDone as last read or written.
    std::string CommandDoneText;
    // > 0: done (finished look); 0: not yet, marked after the next run; < 0: left alone.
    std::int32_t ItemDoneFlags[ItemCount] = {};
    // 0: idle; -1: an item is being started or run.
    std::int32_t Busy = 0;
    std::int32_t ProgressTotal = 0;
    std::int32_t ProgressCount = 0;
};

} // namespace config
