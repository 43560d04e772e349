#pragma once
// Anonymous pipes and descriptor duplication for the console runner, in the shape the
// runner was designed around. An "inheritable" descriptor is one without FD_CLOEXEC.
// Every call returns false with the thread's last error set on failure.

#include "Errors.h"
#include "UniqueFd.h"

namespace platform {

// A new pipe: readEnd receives what is written to writeEnd. Both ends are inheritable or
// neither is. On failure both owners are left as they were.
bool CreatePipe(UniqueFd& readEnd, UniqueFd& writeEnd, bool inheritable);

// A second descriptor for the same open file, inheritable or not as asked.
bool DuplicateHandle(int source, UniqueFd& target, bool inheritable);

// Reads at most toRead bytes, blocking until at least one is there. The end of the pipe
// (every write end closed) fails with ERROR_BROKEN_PIPE, as a pipe read does on the
// system the runner was designed for.
bool ReadFile(int handle, void* buffer, DWORD toRead, DWORD& bytesRead);

// Waits until the pipe has bytes to read or no write end is left (a read then returns at
// once). False, with the last error set, on failure.
bool WaitForPipeData(int handle);

// How many bytes wait in the pipe, without taking any.
bool PeekNamedPipe(int handle, DWORD& totalBytesAvail);

// Writes every byte, blocking as long as needed. A pipe whose reader has gone fails with
// ERROR_NO_DATA; the process is not killed by SIGPIPE.
bool WriteFile(int handle, const void* buffer, DWORD toWrite, DWORD& bytesWritten);

} // namespace platform
