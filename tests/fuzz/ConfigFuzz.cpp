// ParseCountList, LoadConfig and SaveConfig. Input: the text of system.ini. What the load
// read is what the next load reads after a save, a second save changes nothing, and every
// line but the three keys of [Config] stays. The first line is also taken as a count list:
// its entries, written back amid others, split the same again.

#include "FuzzSupport.h"

#include "common/TempDir.h"
#include "config/ParseCountList.h"
#include "config/TConfig.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>

using namespace config;

namespace {

struct TLoad {
    TRunState State;
    std::vector<std::string> Errors;
};

TLoad Load(TConfig& config)
{
    TLoad load;
    config.LoadConfig([&load](const platform::Exception& e) { load.Errors.push_back(e.Message()); });
    load.State = config.RunState();
    return load;
}

std::string Describe(const TRunState& s)
{
    std::string text = "version " + fuzz::Show(s.StoredVersion) + " steps " + fuzz::Show(s.StepsText) + " done "
        + fuzz::Show(s.CommandDoneText) + " counts";
    for (int k = 0; k < TRunState::ItemCount; ++k)
        text += " " + std::to_string(s.ItemStepCounts[k]);
    text += " flags";
    for (int k = 0; k < TRunState::ItemCount; ++k)
        text += " " + std::to_string(s.ItemDoneFlags[k]);
    return text;
}

bool Same(const TRunState& a, const TRunState& b)
{
    return a.StoredVersion == b.StoredVersion && a.StepsText == b.StepsText && a.CommandDoneText == b.CommandDoneText
        && std::equal(std::begin(a.ItemStepCounts), std::end(a.ItemStepCounts), std::begin(b.ItemStepCounts))
        && std::equal(std::begin(a.ItemDoneFlags), std::end(a.ItemDoneFlags), std::begin(b.ItemDoneFlags));
}

void CheckCountList(const std::string& text)
{
    const std::vector<TCountListEntry> entries = SplitCountList(text);
    // Amid others: a list of one empty entry alone would be an empty text, which has none.
    std::string joined;
    for (const TCountListEntry& entry : entries)
        joined += entry.Source + ",";
    joined += "9";
    const std::vector<TCountListEntry> again = SplitCountList(joined);
    FUZZ_CHECK(again.size() == entries.size() + 1 && again.back().Text == "9",
               fuzz::Show(text) + " written back as " + fuzz::Show(joined));
    for (std::size_t i = 0; i < entries.size(); ++i)
        FUZZ_CHECK(again[i].Text == entries[i].Text, fuzz::Show(text) + " written back as " + fuzz::Show(joined));

    std::int32_t counts[6] = {};
    try {
        ParseCountList(text, counts);
    } catch (const platform::Exception&) {
        return;
    }
    std::string plain;
    for (int k = 0; k < 6; ++k)
        plain += (k ? "," : "") + std::to_string(counts[k]);
    std::int32_t reread[6] = {};
    ParseCountList(plain, reread);
    FUZZ_CHECK(std::equal(std::begin(counts), std::end(counts), std::begin(reread)), fuzz::Show(text));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static TTempDir dir;
    const std::string before(reinterpret_cast<const char*>(data), size);
    CheckCountList(before.substr(0, before.find('\n')));

    TTempDir::Write(dir.File("system.ini"), before);
    TConfig first(dir.Path(), nullptr);
    const TLoad loaded = Load(first);
    first.SaveConfig();
    const std::string saved = TTempDir::Read(dir.File("system.ini")).value_or("(gone)");
    const std::string what = "file " + fuzz::Show(before) + "\nsaved " + fuzz::Show(saved);

    TConfig second(dir.Path(), nullptr);
    const TLoad reloaded = Load(second);
    // The save writes the done flags back as a text of its own making.
    TRunState expected = loaded.State;
    expected.CommandDoneText = first.RunState().CommandDoneText;
    FUZZ_CHECK(Same(reloaded.State, expected),
               what + "\nloaded " + Describe(expected) + "\nreloaded " + Describe(reloaded.State));
    // A save may mend a list (missing done flags are written as the run has them); it never
    // makes a new fault.
    for (const std::string& error : reloaded.Errors)
        FUZZ_CHECK(std::find(loaded.Errors.begin(), loaded.Errors.end(), error) != loaded.Errors.end(), what + "\n" + error);

    second.SaveConfig();
    FUZZ_CHECK(TTempDir::Read(dir.File("system.ini")).value_or("(gone)") == saved, what + "\na second save changed it");

    // Only the three keys' lines (and perhaps a new section header) are new.
    const auto oldLines = fuzz::TextLines(before);
    const auto newLines = fuzz::TextLines(saved);
    const std::size_t common = fuzz::CommonLines(oldLines, newLines);
    FUZZ_CHECK(oldLines.size() - common <= 3 && newLines.size() - common <= 4, what);
    return 0;
}
