/*
 * Reads and writes the Config section of system.ini through the platform profile calls, parsing
 * the Steps and CommandDone lists into the run state. LoadConfig records the done flags as loaded
 * and the CommandDone entries it could not store. DoneFlagsText uses both to write unchanged,
 * unparsed entries back verbatim. Every write goes through WriteKey, which quotes values so that
 * they read back exactly.
 */
#include "TConfig.h"

#include "Face.h"
#include "platform/AsciiText.h"
#include "ParseCountList.h"

#include "platform/Profile.h"

#include <algorithm>
#include <exception>
#include <string_view>
#include <vector>

namespace config {

namespace {

const char* const Section = "Config";
const char* const DefaultList = "0,0,0,0,0,0";

std::string ReadKey(const char* key, const char* defaultValue, const std::string& fileName)
{
    return platform::GetPrivateProfileStringA(Section, key, defaultValue, platform::PROFILE_BUFFER_SIZE, fileName);
}

// The text to store so that reading it back gives exactly `value`: reading drops blanks
// around a value and one pair of enclosing quotes, so such a value goes in one more pair.
std::string ProfileValue(const std::string& value)
{
    if (value.empty())
        return value;
    const bool blankEdge =
        platform::ascii::IsSpaceNotLineBreak(value.front()) || platform::ascii::IsSpaceNotLineBreak(value.back());
    // A lone quote character is not treated as enclosed. The value 'a', single quotes included, is
    // stored inside double quotes, so the reader strips only that outer pair.
    const bool quoted = value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front();
    return blankEdge || quoted ? "\"" + value + "\"" : value;
}

} // namespace

static_assert(TConfig::MaxValueSize == platform::PROFILE_BUFFER_SIZE - 1);

bool TConfig::ReadsBackWhole(const std::string& value)
{
    // Blanks at the edges and enclosing quotes are kept by ProfileValue.
    return value.size() <= MaxValueSize && value.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos;
}

TConfig::TConfig(std::string programDirectory, TFace* face)
    : FFileName(std::move(programDirectory) + "system.ini"), FFace(face)
{
}

void TConfig::LoadConfig(const TErrorHandler& onError)
{
    // Clearing first keeps a second load from writing back entries that an earlier load kept.
    FKeptDoneEntries.fill(std::nullopt);
    FRunState.StoredVersion = ReadKey("ClientVersion", "", FFileName);
    FRunState.StepsText = ReadKey("Steps", DefaultList, FFileName);
    FRunState.CommandDoneText = ReadKey("CommandDone", DefaultList, FFileName);
    if (FFace != nullptr)
        FFace->SetVersionText(FRunState.StoredVersion);

    // Both lists are parsed before anyone hears of an error, so that a handler that raises
    // cannot leave the done flags half loaded and the kept entries unrecorded.
    std::vector<std::exception_ptr> errors;
    if (!FRunState.StepsText.empty()) {
        try {
            ParseCountList(FRunState.StepsText, FRunState.ItemStepCounts);
        } catch (const platform::Exception&) {
            errors.push_back(std::current_exception());
        }
    }
    if (!FRunState.CommandDoneText.empty()) {
        const std::vector<TCountListEntry> entries = SplitCountList(FRunState.CommandDoneText);
        int stored = 0;
        try {
            StoreCountList(entries, FRunState.ItemDoneFlags, stored);
        } catch (const platform::Exception&) {
            // Entries from `stored` onward are kept, up to six and up to what was split. For
            // "1,x,3", flag 0 is stored and "x" and "3" are kept for items 2 and 3, even though
            // "3" would parse.
            for (size_t k = static_cast<size_t>(stored); k < TRunState::ItemCount && k < entries.size(); ++k)
                FKeptDoneEntries[k] = entries[k].Source;
            errors.push_back(std::current_exception());
        }
    }
    // Copied after both parses, so even after a partial failure it records exactly the flags the
    // run starts from.
    std::copy(std::begin(FRunState.ItemDoneFlags), std::end(FRunState.ItemDoneFlags), FLoadedDoneFlags);

    if (errors.empty())
        return;
    if (!onError)
        std::rethrow_exception(errors.front());
    // Rethrowing each stored pointer gives the handler the exception with its original type.
    for (const std::exception_ptr& error : errors) {
        try {
            std::rethrow_exception(error);
        } catch (const platform::Exception& e) {
            onError(e);
        }
    }
}

std::string TConfig::DoneFlagsText() const
{
    std::string text;
    for (int k = 0; k < TRunState::ItemCount; ++k) {
        if (k > 0)
            text += ',';
        const bool unchanged = FRunState.ItemDoneFlags[k] == FLoadedDoneFlags[k];
        // Only a flag still equal to its loaded value uses the kept text; a kept "x" whose flag
        // the run has set to 1 is written as "1".
        if (unchanged && FKeptDoneEntries[static_cast<size_t>(k)])
            text += *FKeptDoneEntries[static_cast<size_t>(k)];
        else
            text += std::to_string(FRunState.ItemDoneFlags[k]);
    }
    return text;
}

void TConfig::WriteKey(const char* key, const std::string& value)
{
    if (!platform::WritePrivateProfileStringA(Section, key, ProfileValue(value), FFileName))
        throw platform::EIniFileException("Unable to write to " + FFileName);
}

void TConfig::WriteDoneFlags()
{
    FRunState.CommandDoneText = DoneFlagsText();
    WriteKey("CommandDone", FRunState.CommandDoneText);
}

void TConfig::SaveConfig()
{
    WriteKey("ClientVersion", FRunState.StoredVersion);
    WriteKey("Steps", FRunState.StepsText);
    WriteDoneFlags();
}

void TConfig::SaveDoneFlags() { WriteDoneFlags(); }

void TConfig::SaveUpdate(const std::string& stepsText, const std::string& clientVersion)
{
    WriteKey("Steps", stepsText);
    WriteKey("ClientVersion", clientVersion);
}

} // namespace config
