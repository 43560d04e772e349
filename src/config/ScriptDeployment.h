#pragma once
// Unpacking the packed scripts into the script directory, and removing them again.
// A packed file holds the script byte for byte, each byte plus 35 modulo 256.
// Directories are passed with their trailing '/'; file names are appended directly.

#include <string>

namespace config {

class TFace;

namespace ScriptFiles {
inline constexpr const char* PackedCompanion = "OutPut.dll"; // holds XCACLS.vbs
inline constexpr const char* PackedBatch = "System.dll";     // holds Main.bat
inline constexpr const char* Companion = "XCACLS.vbs";
inline constexpr const char* Batch = "Main.bat";
} // namespace ScriptFiles

// Unpacks source into destination, which is created or emptied first. Every failure raises
// platform::EInOutError with the code of the system's error ("File not found", "Invalid
// filename", "File access denied", "Disk full", "I/O error %d"); a destination that was being
// written keeps the bytes written so far. A source that cannot be opened or read (a
// directory) fails before the destination is touched: none is made, an old one stays.
void DecodeFile(const std::string& source, const std::string& destination);

// OutPut.dll -> XCACLS.vbs, then System.dll -> Main.bat. The first failure ends it, so a
// missing System.dll leaves a fresh XCACLS.vbs and no Main.bat.
void DeployScripts(const std::string& programDir, const std::string& scriptDir);

// Before an item runs: when Main.bat is missing from the script directory, unpacks the
// scripts if the packed files are there; otherwise tells the operator to fetch them first
// and returns false.
bool DeployIfMissing(TFace& face, const std::string& programDir, const std::string& scriptDir);

// At start-up: unpacks the scripts afresh when the packed files are in the program directory,
// and otherwise as DeployIfMissing does, so that the operator is told at once when there is
// nothing to deploy. Without a known script directory (empty) there is nowhere to put them and
// nothing happens. A failed unpacking raises as DeployScripts does.
void DeployAtStartUp(TFace& face, const std::string& programDir, const std::string& scriptDir);

// At shut-down: only when Main.bat is there, delete XCACLS.vbs and then Main.bat; outcomes
// are ignored. An XCACLS.vbs without a Main.bat stays.
void RemoveScripts(const std::string& scriptDir);

// After an update has stored new packed files: delete XCACLS.vbs and then Main.bat,
// whichever are there, so that the next item deploys the new ones. Failures are ignored.
void DeleteScripts(const std::string& scriptDir);

} // namespace config
