/*
 * Splits a comma list into entries, keeping each entry's unquoted text and its source form. It
 * then converts the first six entries into a fixed array of 32-bit integers, raising on a missing
 * or non-integer entry. SplitCountList feeds StoreCountList, which reports through `stored` how
 * far it got. ParseCountList chains the two for callers that need no entries back.
 */
#include "ParseCountList.h"

#include "platform/AsciiText.h"
#include "platform/Decimal.h"
#include "platform/Exceptions.h"

#include <cstdint>

namespace config {

namespace {

constexpr bool IsSeparatorBlank(char c) { return platform::ascii::IsControlOrSpace(c); }

// A decimal integer with an optional sign that fits into 32 signed bits, and nothing else.
bool ToInt32(const std::string& text, std::int32_t& value) { return platform::ParseSignedDecimal(text, value); }

} // namespace

std::vector<TCountListEntry> SplitCountList(const std::string& input)
{
    // Anything after an embedded NUL is dropped; when there is none, find returns npos and substr
    // keeps the whole string.
    const std::string text = input.substr(0, input.find('\0'));
    std::vector<TCountListEntry> entries;
    size_t i = 0;
    const size_t n = text.size();
    while (i < n && IsSeparatorBlank(text[i]))
        ++i;
    while (i < n) {
        TCountListEntry entry;
        const size_t start = i;
        // open stays true when the text ends before a closing quote, so one quote is appended to
        // Source below.
        bool open = false;
        if (text[i] == '"') {
            ++i;
            open = true;
            while (i < n) {
                if (text[i] == '"') {
                    if (i + 1 < n && text[i + 1] == '"') {
                        entry.Text += '"';
                        i += 2;
                        continue;
                    }
                    ++i; // the closing quote
                    open = false;
                    break;
                }
                entry.Text += text[i++];
            }
        } else {
            while (i < n && text[i] != ',' && !IsSeparatorBlank(text[i]))
                entry.Text += text[i++];
        }
        entry.Source = text.substr(start, i - start);
        if (open)
            entry.Source += '"';
        entries.push_back(std::move(entry));

        while (i < n && IsSeparatorBlank(text[i]))
            ++i;
        if (i < n && text[i] == ',') {
            // A comma that is the very last character yields one extra empty entry and the loop
            // then ends; for example "1,2," splits into "1", "2" and "".
            if (i + 1 == n)
                entries.push_back(TCountListEntry{});
            ++i;
            while (i < n && IsSeparatorBlank(text[i]))
                ++i;
        }
    }
    return entries;
}

void StoreCountList(const std::vector<TCountListEntry>& entries, std::int32_t (&target)[6], int& stored)
{
    stored = 0;
    for (int k = 0; k < 6; ++k) {
        if (static_cast<size_t>(k) >= entries.size())
            throw platform::EStringListError("List index out of bounds (" + std::to_string(k) + ")");
        std::int32_t value = 0;
        if (!ToInt32(entries[static_cast<size_t>(k)].Text, value))
            throw platform::EConvertError("'" + entries[static_cast<size_t>(k)].Text + "' is not a valid integer value");
        target[k] = value;
        // stored is updated after each success, so a throw on entry k leaves it at k.
        stored = k + 1;
    }
}

void ParseCountList(const std::string& text, std::int32_t (&target)[6])
{
    int stored = 0;
    StoreCountList(SplitCountList(text), target, stored);
}

} // namespace config
