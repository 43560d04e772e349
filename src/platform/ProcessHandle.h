#pragma once
// Opening a running process by id and ending it. The handle holds a pidfd, so it keeps
// naming the process it was opened for: once that process has gone, TerminateProcess
// fails instead of reaching whatever process is later given the same id.

#include "Kernel32Handle.h"
#include "WaitObjects.h"

#include <sys/types.h>

namespace platform::kernel32 {

constexpr DWORD PROCESS_TERMINATE = 0x0001;

// Null with the last error set when there is no such process (ERROR_INVALID_PARAMETER)
// or it cannot be opened. Access is checked when the handle is used.
HANDLE OpenProcess(DWORD desiredAccess, bool inheritHandle, DWORD processId);

// Ends the process at once (SIGKILL). The exit code cannot be passed on to a process that is
// not our child; it is accepted for the call's shape. False with the last error set when the
// handle lacks PROCESS_TERMINATE (ERROR_ACCESS_DENIED), the process may not be signalled
// (ERROR_ACCESS_DENIED) or it has gone.
bool TerminateProcess(HANDLE process, DWORD exitCode);

// Waits until the process has ended: WAIT_OBJECT_0, or WAIT_TIMEOUT when the time ran out
// first; WAIT_FAILED with the last error set for a handle that is not a process's.
DWORD WaitForSingleObject(HANDLE process, DWORD milliseconds);

// The process id the handle was opened for, 0 for anything else.
DWORD GetProcessId(HANDLE process);

} // namespace platform::kernel32
