#pragma once
// Starting a child process with redirected standard handles, and the handle that follows it
// to its end: CreateProcessA, GetExitCodeProcess and TerminateProcess as the console runner
// uses them. A process handle is a pidfd, so waits on it sit in poll() (or an event loop)
// at no processor cost.

#include "Errors.h"
#include "UniqueFd.h"
#include "WaitObjects.h"

#include <sys/types.h>

namespace platform {

constexpr DWORD STARTF_USESTDHANDLES = 0x100;
constexpr DWORD CREATE_NO_WINDOW = 0x08000000;
// The child leads a session and process group of its own, which everything it starts joins
// unless it leaves on purpose; TerminateProcessGroup ends them all together.
constexpr DWORD CREATE_NEW_PROCESS_GROUP = 0x00000200;
constexpr DWORD STILL_ACTIVE = 259;

// The parts of a start-up record this platform uses. With STARTF_USESTDHANDLES the child's
// standard input, output and error are these descriptors (-1: /dev/null); without it the
// child shares ours.
struct TStartupInfo {
    DWORD cb = 0;
    DWORD dwFlags = 0;
    int hStdInput = -1;
    int hStdOutput = -1;
    int hStdError = -1;
};

// The one owner of a child process: a pidfd. The child is reaped when the handle is closed
// after it has ended; a child still running then is left to run.
class TProcessHandle {
public:
    TProcessHandle() = default;
    TProcessHandle(UniqueFd pidfd, pid_t pid, bool groupLeader = false) noexcept
        : FPidFd(std::move(pidfd)), FPid(pid), FGroupLeader(groupLeader)
    {
    }
    ~TProcessHandle() { Close(); }
    TProcessHandle(TProcessHandle&& other) noexcept;
    TProcessHandle& operator=(TProcessHandle&& other) noexcept;
    TProcessHandle(const TProcessHandle&) = delete;
    TProcessHandle& operator=(const TProcessHandle&) = delete;

    bool IsValid() const noexcept { return FPidFd.IsValid(); }
    int Get() const noexcept { return FPidFd.Get(); }
    pid_t Pid() const noexcept { return FPid; }
    // Signalled once the process has ended.
    TWaitObject WaitObject() const noexcept { return {FPidFd.Get(), false}; }
    void Close() noexcept;

private:
    friend bool GetExitCodeProcess(const TProcessHandle&, DWORD&);
    friend bool TerminateProcess(TProcessHandle&, DWORD);
    friend bool TerminateProcessGroup(TProcessHandle&, DWORD);
    UniqueFd FPidFd;
    pid_t FPid = 0;
    bool FGroupLeader = false; // started with CREATE_NEW_PROCESS_GROUP: its id is its group's
    bool FTerminated = false; // ended by TerminateProcess: report FTerminateCode
    DWORD FTerminateCode = 0;
};

struct TProcessInformation {
    TProcessHandle hProcess;
    DWORD dwProcessId = 0;
};

// Starts a child. applicationName, when not null, is the program and is used as given;
// otherwise the first word of commandLine is (a name without '/' is looked up on PATH).
// A relative program path is taken from our current directory. A program ending in .bat or
// .cmd (any case) is a shell script here and is run by /bin/sh; other programs are executed
// directly. The remaining words of commandLine are the arguments, unchanged. With
// inheritHandles the child gets the start-up record's three standard handles and nothing
// else of ours. environment, when not null, is the child's whole environment as a block of
// "NAME=value" strings, each ended by a NUL, the block by one more; otherwise the child gets
// ours. currentDirectory, when not null, is the child's working directory.
// Failures, also those of the exec itself, are reported here with the last error set
// (ERROR_FILE_NOT_FOUND for a missing program, ERROR_DIRECTORY for a bad directory ...);
// no child is left behind then.
bool CreateProcessA(const char* applicationName, const char* commandLine, bool inheritHandles,
    DWORD creationFlags, const char* environment, const char* currentDirectory,
    const TStartupInfo& startupInfo, TProcessInformation& processInformation);

// STILL_ACTIVE while the process runs; then its exit status, the code asked of
// TerminateProcess when that ended it, or 128 + the signal that killed it otherwise.
bool GetExitCodeProcess(const TProcessHandle& process, DWORD& exitCode);

// Ends the process at once (SIGKILL); exitCode becomes its reported exit code. Fails with
// ERROR_ACCESS_DENIED when the process has already ended.
bool TerminateProcess(TProcessHandle& process, DWORD exitCode);

// Ends the process and every process of its group at once (SIGKILL); for a process not
// started with CREATE_NEW_PROCESS_GROUP, the process alone. exitCode becomes the process's
// reported exit code when it was still running. The group is ended also when the process
// itself has already ended and only what it started is left; fails with ERROR_ACCESS_DENIED
// when nothing of the group is left. Safe against a reused id: until the handle is closed
// the process is not reaped, so its id (and with it its group's) cannot be given to another.
bool TerminateProcessGroup(TProcessHandle& process, DWORD exitCode);

} // namespace platform
