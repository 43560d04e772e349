#pragma once
// Ending leftover console processes at start-up: by image name, and by the owner mark of
// the console runner (console/OwnerMark.h).

#include "TToolHelpBinding.h"

#include <cstdint>
#include <string>
#include <vector>

namespace hardening {

// True when the process entry's image name stands for name: its file-name part (after the
// last '/', '\' or ':', where a '\' that is the second byte of a double-byte character does
// not count) or, failing that, the whole image name equals name. Only the ASCII letters
// a to z are folded to capitals; every other byte is compared as it is.
bool ImageNameMatches(const std::string& image, const std::string& name);

// Ends every process whose image name matches, whoever started it (the match is by name
// alone). Returns the result of the last termination attempted: non-zero for success, 0 when
// nothing matched or the last attempt failed. Raises nothing; a snapshot that cannot be taken
// yields no entries.
std::int32_t KillProcessByName(const std::string& name, TToolHelpBinding& binding = TToolHelpBinding::Default());

// The same for several names from one snapshot: for each name, in order, what
// KillProcessByName gives for it. Start-up looks for two names; one walk of the process list
// serves both.
std::vector<std::int32_t> KillProcessesByName(const std::vector<std::string>& names,
                                              TToolHelpBinding& binding = TToolHelpBinding::Default());

// Ends every process left from the batch runs of a program that no longer runs (this one
// killed or crashed during a run, or another copy of it): each carries the owner mark of the
// console runner, naming a program process that has gone. Nothing else is touched: not a
// process without the mark, not the runs of a program that still runs, not this process.
// Walks the process list again as long as a walk ended something, since a leftover may
// start another while it is looked at. Returns how many processes were ended; raises nothing.
int EndLeftoverRuns();

} // namespace hardening
