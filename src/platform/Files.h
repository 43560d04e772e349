#pragma once
// Directories and files as the tool sees them: its own directory, the system directory the
// scripts go to, and the few file operations it needs. Failures set the thread's last error.

#include "Errors.h"

#include <string>

namespace platform {

// The longest path the system directory may have, counting its terminating NUL.
constexpr DWORD MAX_PATH = 260;

// The running executable's directory (from /proc/self/exe) with its trailing '/'.
// Raises EOSError when the executable's path cannot be read.
std::string GetProgramDirectory();

// The directory the deployed scripts live in: "/usr/local/sbin", root's own and on its PATH.
// `size` is the caller's buffer size, NUL included: a directory that does not fit gives an
// empty text and ERROR_INSUFFICIENT_BUFFER as the last error.
std::string GetSystemDirectoryA(DWORD size = MAX_PATH);

// True when the process runs with root's rights (effective user 0): the system directory
// and, once installed, the program's own directory are root's alone.
bool RunsAsAdministrator();

// True when `fileName` names an existing file (symbolic links followed); false for a
// directory or anything that cannot be looked at.
bool FileExists(const std::string& fileName);

// Deletes the file. False, with the last error set, when it could not be deleted (a missing
// file gives ERROR_FILE_NOT_FOUND, a directory ERROR_ACCESS_DENIED).
bool DeleteFileA(const std::string& fileName);

// Makes `directory` the process's current directory. False, with the last error set, on
// failure. ChDir is the same but raises EInOutError with the error code instead.
bool SetCurrentDirectoryA(const std::string& directory);
void ChDir(const std::string& directory);

} // namespace platform
