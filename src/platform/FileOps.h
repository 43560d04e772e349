#pragma once
// File helpers for copying code: existence of a directory, a close whose failure is seen,
// and the I/O error code of a failed file operation.

#include "UniqueFd.h"

#include <optional>
#include <string>

namespace platform {

// True when path names an existing directory.
bool DirectoryExists(const std::string& path);

// Closes the descriptor and reports the outcome: 0, or the errno value of a failed close
// (a delayed write error shows up here on some file systems). The owner is empty afterwards.
int CloseChecked(UniqueFd& fd);

// The I/O error code (see InOutErrorMessage) for an errno value of a file operation on path.
// A missing file in an existing directory is 2, a missing directory on the way is 3,
// a full disk or an exceeded file size limit is 101 ("Disk full").
int InOutErrorFromErrno(int err, const std::string& path = {});

// The whole file; nothing (errno set) when it cannot be opened or read.
std::optional<std::string> ReadWholeFile(const std::string& path);

// Creates or empties the file and writes bytes into it, flushed to disk. False, with the
// last error set, on any failure; a file that could not be written whole is removed.
bool WriteWholeFile(const std::string& path, const std::string& bytes);

// Gives `from` the name `to`, replacing a file of that name in one step. False, with the
// last error set, on failure.
bool ReplaceFile(const std::string& from, const std::string& to);

} // namespace platform
