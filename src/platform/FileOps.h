#pragma once
// File helpers: existence of a directory, a close whose failure is seen, the I/O error code
// of a failed file operation, and the two ways the tool writes files: every byte through a
// descriptor, and a whole file replaced in one step.

#include "UniqueFd.h"

#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>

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

// Writes every byte to fd, going on after short writes and interruptions. 0, or the errno
// value of the failure; a write that takes nothing counts as a full medium (ENOSPC).
// `written`, when given, receives the count of bytes written, also on failure.
int WriteAll(int fd, std::string_view bytes, std::size_t* written = nullptr);

// Gives `path` the content `bytes` in one step: a new temporary file beside it is written
// whole, flushed to disk and renamed over `path`, and the rename is flushed too. Whoever
// reads `path` sees the old content or the new, never part of either. The new file has
// the owner and mode of `like` when given (as far as the caller may give them), otherwise
// `createMode` less the umask. False, with the last error set, on failure; the temporary
// file is gone then and `path` untouched.
bool ReplaceFileAtomically(const std::string& path, std::string_view bytes, const struct stat* like = nullptr,
                           mode_t createMode = 0666);

// Gives `from` the name `to`, replacing a file of that name in one step. False, with the
// last error set, on failure.
bool ReplaceFile(const std::string& from, const std::string& to);

} // namespace platform
