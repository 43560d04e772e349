#pragma once
// The process snapshot: a list of the running processes taken at one moment from /proc,
// walked entry by entry with Process32First / Process32Next.
//
// Image name: the file name (no directory) of the executable the process runs, read from
// the /proc/<pid>/exe link; this is what the image name is elsewhere, independent of
// whatever the process put in its argv[0] (login shells write "-bash", daemons rewrite it
// into status text) and not cut to 15 bytes as /proc/<pid>/comm is. A copy of a program
// saved as "cmd.exe" and started shows as "cmd.exe". Where the link cannot be read
// (kernel threads, processes that have exited but are not yet reaped, another user's
// processes without the rights to look), the name falls back to comm.

#include "Files.h"
#include "Kernel32Handle.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>
#include <sys/types.h>

namespace platform::kernel32 {

constexpr DWORD TH32CS_SNAPPROCESS = 2;
constexpr DWORD ERROR_NO_MORE_FILES = 18;
constexpr DWORD ERROR_BAD_LENGTH = 24;

// One entry of the snapshot, laid out as the system's ANSI record (296 bytes).
struct PROCESSENTRY32 {
    DWORD dwSize;              // set by the caller to sizeof(PROCESSENTRY32) before the walk
    DWORD cntUsage;
    DWORD th32ProcessID;
    DWORD th32DefaultHeapID;
    DWORD th32ModuleID;
    DWORD cntThreads;
    DWORD th32ParentProcessID;
    std::int32_t pcPriClassBase;
    DWORD dwFlags;
    char szExeFile[platform::MAX_PATH];  // image name, ended by its first zero byte
};
static_assert(sizeof(PROCESSENTRY32) == 296);

// Takes a snapshot; with TH32CS_SNAPPROCESS in flags it holds every process (processId is
// ignored, as for a process snapshot). Null with the last error set when /proc cannot be read.
HANDLE CreateToolhelp32Snapshot(DWORD flags, DWORD processId);
// Fills entry with the first / following process of the snapshot. False when there is none
// (ERROR_NO_MORE_FILES), the handle is not a snapshot, or entry->dwSize is too small.
bool Process32First(HANDLE snapshot, PROCESSENTRY32* entry);
bool Process32Next(HANDLE snapshot, PROCESSENTRY32* entry);

// The ids of the processes there are now (as /proc lists them), read without looking into
// any of them; empty when /proc cannot be read.
std::vector<pid_t> ProcessIds();

// The image name of one process as the snapshot reports it; nothing when it has gone.
std::optional<std::string> ProcessImageName(pid_t pid);

// When the process started, in clock ticks since boot: with its id, this names one process
// for good, even after the id has been given to another. Nothing when it has gone.
std::optional<std::uint64_t> ProcessStartTime(pid_t pid);

// The value of one variable in the environment the process was started with (as it stood at
// its exec); nothing when the variable is not there, the process has gone or ended (a
// zombie has no environment left), or its environment may not be read.
std::optional<std::string> ProcessEnvironmentValue(pid_t pid, std::string_view name);

} // namespace platform::kernel32
