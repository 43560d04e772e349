#include "ChildProcess.h"

#include "AsciiText.h"
#include "CommandLine.h"
#include "Pipes.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace platform {

// ---- TProcessHandle -------------------------------------------------------------------

TProcessHandle::TProcessHandle(TProcessHandle&& other) noexcept
    : FPidFd(std::move(other.FPidFd)), FPid(std::exchange(other.FPid, 0)),
      FGroupLeader(std::exchange(other.FGroupLeader, false)), FTerminated(std::exchange(other.FTerminated, false)), FTerminateCode(std::exchange(other.FTerminateCode, 0))
{
}

TProcessHandle& TProcessHandle::operator=(TProcessHandle&& other) noexcept
{
    if (this != &other) {
        Close();
        FPidFd = std::move(other.FPidFd);
        FPid = std::exchange(other.FPid, 0);
        FGroupLeader = std::exchange(other.FGroupLeader, false);
        FTerminated = std::exchange(other.FTerminated, false);
        FTerminateCode = std::exchange(other.FTerminateCode, 0);
    }
    return *this;
}

void TProcessHandle::Close() noexcept
{
    if (!FPidFd)
        return;
    // Reap it if it has ended, so no zombie stays behind. One still running is left alone.
    siginfo_t info{};
    ::waitid(static_cast<idtype_t>(P_PIDFD), static_cast<id_t>(FPidFd.Get()), &info, WEXITED | WNOHANG);
    FPidFd.Reset();
    FPid = 0;
    FGroupLeader = false;
    FTerminated = false;
    FTerminateCode = 0;
}

namespace {

// Looks at the child's state without reaping it. False with the last error set on failure;
// otherwise info.si_pid is 0 while it runs.
bool PeekProcess(int pidfd, siginfo_t& info)
{
    info = {};
    int rc;
    do
        rc = ::waitid(static_cast<idtype_t>(P_PIDFD), static_cast<id_t>(pidfd), &info, WEXITED | WNOHANG | WNOWAIT);
    while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        SetLastErrorFromErrno();
        return false;
    }
    return true;
}

} // namespace

bool GetExitCodeProcess(const TProcessHandle& process, DWORD& exitCode)
{
    if (!process.IsValid()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    siginfo_t info;
    if (!PeekProcess(process.Get(), info))
        return false;
    if (info.si_pid == 0)
        exitCode = STILL_ACTIVE;
    else if (info.si_code == CLD_EXITED)
        exitCode = static_cast<DWORD>(info.si_status);
    else if (process.FTerminated && info.si_status == SIGKILL)
        exitCode = process.FTerminateCode;
    else
        exitCode = 128 + static_cast<DWORD>(info.si_status);
    return true;
}

bool TerminateProcess(TProcessHandle& process, DWORD exitCode)
{
    if (!process.IsValid()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    siginfo_t info;
    if (!PeekProcess(process.Get(), info))
        return false;
    if (info.si_pid != 0) {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    if (::syscall(SYS_pidfd_send_signal, process.Get(), SIGKILL, nullptr, 0u) != 0) {
        SetLastErrorFromErrno();
        return false;
    }
    process.FTerminated = true;
    process.FTerminateCode = exitCode;
    return true;
}

bool TerminateProcessGroup(TProcessHandle& process, DWORD exitCode)
{
    if (!process.IsValid()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    if (!process.FGroupLeader)
        return TerminateProcess(process, exitCode);
    siginfo_t info;
    if (!PeekProcess(process.Get(), info))
        return false;
    if (::kill(-process.FPid, SIGKILL) != 0) {
        // ESRCH: the leader has ended and nothing of its group is left.
        SetLastError(errno == ESRCH ? ERROR_ACCESS_DENIED : ErrorFromErrno(errno));
        return false;
    }
    if (info.si_pid == 0) {
        process.FTerminated = true;
        process.FTerminateCode = exitCode;
    }
    return true;
}

// ---- CreateProcessA -------------------------------------------------------------------

namespace {

// The program as a path that does not depend on the child's working directory.
std::string Absolute(const std::string& path)
{
    if (!path.empty() && path[0] == '/')
        return path;
    std::string cwd(4096, '\0');
    while (::getcwd(cwd.data(), cwd.size()) == nullptr) {
        if (errno != ERANGE)
            return path;
        cwd.resize(cwd.size() * 2);
    }
    cwd.resize(std::char_traits<char>::length(cwd.c_str()));
    return cwd + "/" + path;
}

bool FindOnPath(const std::string& name, std::string& found)
{
    const char* env = std::getenv("PATH");
    const std::string path = env ? env : "/usr/local/bin:/usr/bin:/bin";
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = path.find(':', start);
        const std::string dir = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
        const std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + name;
        struct stat st;
        if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(candidate.c_str(), X_OK) == 0) {
            found = Absolute(candidate);
            return true;
        }
        if (end == std::string::npos)
            return false;
        start = end + 1;
    }
}

// A script is opened by the shell, so it has to be there and readable; checked here so a
// missing script is reported like a missing program, not as a shell that fails.
DWORD CheckScript(const std::string& path)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return ErrorFromErrno(errno);
    if (S_ISDIR(st.st_mode))
        return ERROR_ACCESS_DENIED;
    if (::access(path.c_str(), R_OK) != 0)
        return ErrorFromErrno(errno);
    return ERROR_SUCCESS;
}

// Our descriptor as a child's standard handle: one above 2, so that setting up 0 to 2 in
// the child never overwrites a source still to be used.
bool StdSource(int fd, UniqueFd& temporary, int& source)
{
    source = fd;
    if (fd < 0 || fd > 2)
        return true;
    if (!DuplicateHandle(fd, temporary, false))
        return false;
    if (temporary.Get() < 3) {
        const int high = ::fcntl(temporary.Get(), F_DUPFD_CLOEXEC, 3);
        if (high < 0) {
            SetLastErrorFromErrno();
            return false;
        }
        temporary.Reset(high);
    }
    source = temporary.Get();
    return true;
}

// posix_spawn's attributes and file actions, freed with it.
struct TSpawnSetup {
    posix_spawnattr_t Attr;
    posix_spawn_file_actions_t Actions;
    TSpawnSetup()
    {
        posix_spawnattr_init(&Attr);
        posix_spawn_file_actions_init(&Actions);
    }
    ~TSpawnSetup()
    {
        posix_spawn_file_actions_destroy(&Actions);
        posix_spawnattr_destroy(&Attr);
    }
    TSpawnSetup(const TSpawnSetup&) = delete;
    TSpawnSetup& operator=(const TSpawnSetup&) = delete;
};

} // namespace

bool CreateProcessA(const char* applicationName, const char* commandLine, bool inheritHandles,
    DWORD creationFlags, const char* environment, const char* currentDirectory,
    const TStartupInfo& startupInfo, TProcessInformation& processInformation)
{
    // There is no console window to suppress here: of the flags only the group counts.
    const bool newGroup = (creationFlags & CREATE_NEW_PROCESS_GROUP) != 0;
    std::vector<std::string> words = CommandLineToArgv(commandLine ? commandLine : "");
    std::string program;
    if (applicationName != nullptr) {
        program = Absolute(applicationName);
        if (words.empty())
            words.emplace_back(applicationName);
    } else {
        if (commandLine == nullptr) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return false;
        }
        if (words.empty() || words[0].empty()) {
            SetLastError(ERROR_FILE_NOT_FOUND);
            return false;
        }
        if (words[0].find('/') != std::string::npos)
            program = Absolute(words[0]);
        else if (!FindOnPath(words[0], program)) {
            SetLastError(ERROR_FILE_NOT_FOUND);
            return false;
        }
    }

    std::vector<std::string> args;
    if (ascii::EndsWithText(program, ".bat") || ascii::EndsWithText(program, ".cmd")) {
        if (const DWORD err = CheckScript(program); err != ERROR_SUCCESS) {
            SetLastError(err);
            return false;
        }
        args.emplace_back("/bin/sh");
        args.push_back(program);
        program = "/bin/sh";
    } else {
        args.push_back(words[0]);
    }
    args.insert(args.end(), words.begin() + 1, words.end());
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    // A working directory that is not there is the directory's fault, not the program's.
    if (currentDirectory != nullptr) {
        struct stat st;
        if (::stat(currentDirectory, &st) != 0 || !S_ISDIR(st.st_mode)) {
            SetLastError(ERROR_DIRECTORY);
            return false;
        }
    }

    // posix_spawn starts the child without copying our address space and reports a failed
    // exec (or chdir) synchronously with its errno, so a missing program never shows up as
    // a child that exits 127.
    TSpawnSetup setup;
    sigset_t signals;
    sigemptyset(&signals);
    posix_spawnattr_setsigmask(&setup.Attr, &signals); // nothing blocked
    sigfillset(&signals);
    posix_spawnattr_setsigdefault(&setup.Attr, &signals); // nothing ignored
    // A session of its own rather than a group in ours: a batch run from a terminal then
    // has no controlling terminal to be stopped by, and its group id is its own id.
    posix_spawnattr_setflags(&setup.Attr,
        static_cast<short>(POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | (newGroup ? POSIX_SPAWN_SETSID : 0)));

    UniqueFd temporaries[3];
    if (inheritHandles && (startupInfo.dwFlags & STARTF_USESTDHANDLES)) {
        const int handles[3] = {startupInfo.hStdInput, startupInfo.hStdOutput, startupInfo.hStdError};
        for (int i = 0; i < 3; ++i) {
            int source;
            if (!StdSource(handles[i], temporaries[i], source))
                return false;
            if (source < 0)
                posix_spawn_file_actions_addopen(&setup.Actions, i, "/dev/null", O_RDWR, 0);
            else
                posix_spawn_file_actions_adddup2(&setup.Actions, source, i);
        }
    }
    // The child gets its three standard handles and nothing else of ours.
    posix_spawn_file_actions_addclosefrom_np(&setup.Actions, 3);
    if (currentDirectory != nullptr)
        posix_spawn_file_actions_addchdir_np(&setup.Actions, currentDirectory);

    std::vector<char*> envp;
    if (environment != nullptr) {
        for (const char* entry = environment; *entry != '\0'; entry += std::char_traits<char>::length(entry) + 1)
            envp.push_back(const_cast<char*>(entry));
        envp.push_back(nullptr);
    }

    pid_t pid = 0;
    if (const int err = ::posix_spawn(&pid, program.c_str(), &setup.Actions, &setup.Attr, argv.data(),
            environment != nullptr ? envp.data() : environ);
        err != 0) {
        SetLastError(ErrorFromErrno(err));
        return false;
    }
    UniqueFd pidfd(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0u)));
    if (!pidfd) {
        const DWORD err = SetLastErrorFromErrno();
        ::kill(pid, SIGKILL);
        while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        SetLastError(err);
        return false;
    }

    processInformation.hProcess = TProcessHandle(std::move(pidfd), pid, newGroup);
    processInformation.dwProcessId = static_cast<DWORD>(pid);
    return true;
}

} // namespace platform
