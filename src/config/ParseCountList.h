#pragma once
// Six integers from a comma list such as "10,20,30,40,50,60".
//
// Entries are split like a comma text: characters 1 to 32 (controls and blanks) separate
// entries just as commas do; "" quotes an entry, two quotes inside standing for one; two
// commas in a row give an empty entry, and so does a comma that is the very last character.
// Entry k (k = 0 .. 5) must be a decimal integer with an optional sign within 32 signed
// bits; entries after the sixth are ignored.

#include <cstdint>
#include <string>
#include <vector>

namespace config {

struct TCountListEntry {
    std::string Text;   // the entry as split: quotes removed, doubled quotes made single
    // The entry as it stands in the text, quotes included; a quote the text left open is
    // closed here, so the entry can be written back amid others and split the same again.
    std::string Source;
};

// The entries of `text` (which ends at a NUL, should it hold one).
std::vector<TCountListEntry> SplitCountList(const std::string& text);

// Converts entries 0 .. 5 into target[0 .. 5] in ascending order and stops at the first that
// fails: a missing entry raises platform::EStringListError "List index out of bounds (%d)",
// an entry that is no integer platform::EConvertError "'%s' is not a valid integer value".
// Targets before the failing index are stored, the rest keep their values. `stored` receives
// the number of targets stored (6 on success) before anything is raised.
void StoreCountList(const std::vector<TCountListEntry>& entries, std::int32_t (&target)[6], int& stored);

// StoreCountList of SplitCountList(text).
void ParseCountList(const std::string& text, std::int32_t (&target)[6]);

} // namespace config
