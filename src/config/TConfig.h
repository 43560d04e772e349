#pragma once
// system.ini and the run state it feeds. TFrmMain owns one TConfig: LoadConfig at start-up,
// SaveConfig at shut-down, SaveDoneFlags as soon as an item is marked done.
//
// The file lives in the program directory; everything of ours is in its [Config] section:
//   ClientVersion  the version of the scripts in use (default empty)
//   Steps          the progress step counts of items 1 to 6 (default "0,0,0,0,0,0")
//   CommandDone    the done flags of items 1 to 6, "%d,%d,%d,%d,%d,%d" (default "0,0,0,0,0,0")
// Other sections and keys are neither read nor changed.
//
// A CommandDone list that does not parse costs no done flag: every entry the load could not
// store is written back as the file had it, unless the run has changed that item's flag
// since. Steps is always written back as the text it was read as (or the update set).
//
// Values are written so that they read back exactly: a value with a blank at either end, or
// enclosed in a pair of quotes, goes in inside one more pair of double quotes (the reader
// drops blanks around a value and one pair of enclosing quotes).

#include "TRunState.h"

#include "platform/Exceptions.h"

#include <array>
#include <functional>
#include <optional>
#include <string>

namespace config {

class TFace;

class TConfig {
public:
    // One call per error the load meets; the window shows each in the standard error box.
    using TErrorHandler = std::function<void(const platform::Exception&)>;

    // `programDirectory` ends in '/'. `face` receives the stored version (may be null).
    TConfig(std::string programDirectory, TFace* face);

    // programDirectory + "system.ini".
    const std::string& FileName() const { return FFileName; }

    TRunState& RunState() { return FRunState; }
    const TRunState& RunState() const { return FRunState; }

    // Reads the three keys into the run state, shows the stored version on the face, then
    // parses Steps into the step counts and CommandDone into the done flags, each list only
    // when its text is not empty. Both lists are parsed even when the first fails; each
    // failure (EStringListError or EConvertError) goes to `onError`, in that order, once both
    // lists have been parsed. Without a handler the first failure is raised instead. An
    // error the handler raises ends the reporting; the run state is complete by then.
    void LoadConfig(const TErrorHandler& onError = {});

    // Writes ClientVersion, Steps and CommandDone (from the done flags, which also become the
    // CommandDone text) in that order. A failed write raises platform::EIniFileException
    // "Unable to write to <full path>" and the remaining keys are not written.
    void SaveConfig();

    // Writes only CommandDone, as SaveConfig does. Raises like SaveConfig.
    void SaveDoneFlags();

    // Longest value system.ini gives back whole: it is read through a buffer of
    // PROFILE_BUFFER_SIZE bytes.
    static constexpr std::size_t MaxValueSize = 2047;
    // `value`, written by this class, reads back exactly as it is: no line end or NUL,
    // and at most MaxValueSize bytes. A value that does not would come back cut.
    static bool ReadsBackWhole(const std::string& value);

    // Records a newly installed version: Steps, then ClientVersion, as given (the run state
    // is the caller's to change). Raises like SaveConfig.
    void SaveUpdate(const std::string& stepsText, const std::string& clientVersion);

private:
    std::string DoneFlagsText() const;
    void WriteKey(const char* key, const std::string& value);
    void WriteDoneFlags();

    std::string FFileName;
    TFace* FFace;
    TRunState FRunState;
    // The done flags as the load left them, to tell which ones the run has changed.
    std::int32_t FLoadedDoneFlags[TRunState::ItemCount] = {};
    // CommandDone entries the load could not store, as the file had them.
    std::array<std::optional<std::string>, TRunState::ItemCount> FKeptDoneEntries;
};

} // namespace config
