#include "ChildProcess.h"

#include "CommandLine.h"
#include "Pipes.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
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
      FTerminated(std::exchange(other.FTerminated, false)), FTerminateCode(std::exchange(other.FTerminateCode, 0))
{
}

TProcessHandle& TProcessHandle::operator=(TProcessHandle&& other) noexcept
{
    if (this != &other) {
        Close();
        FPidFd = std::move(other.FPidFd);
        FPid = std::exchange(other.FPid, 0);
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

// ---- CreateProcessA -------------------------------------------------------------------

namespace {

enum : int { StageSetup = 0, StageDirectory = 1, StageExec = 2 };

struct TExecFailure {
    int Stage;
    int Errno;
};

bool EndsWithNoCase(const std::string& s, const char* ext)
{
    const std::string e(ext);
    if (s.size() < e.size())
        return false;
    for (std::size_t i = 0; i < e.size(); ++i) {
        char c = s[s.size() - e.size() + i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != e[i])
            return false;
    }
    return true;
}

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

// The close-on-exec pipe that carries an exec failure back; its write end kept above the
// standard handles so that setting those up in the child cannot overwrite it.
bool CreatePipeForExec(UniqueFd& readEnd, UniqueFd& writeEnd)
{
    if (!CreatePipe(readEnd, writeEnd, false))
        return false;
    if (writeEnd.Get() < 3) {
        const int fd = ::fcntl(writeEnd.Get(), F_DUPFD_CLOEXEC, 3);
        if (fd < 0) {
            SetLastErrorFromErrno();
            return false;
        }
        writeEnd.Reset(fd);
    }
    return true;
}

[[noreturn]] void ChildFail(int errFd, int stage, int err)
{
    const TExecFailure failure{stage, err};
    ssize_t n;
    do
        n = ::write(errFd, &failure, sizeof failure);
    while (n < 0 && errno == EINTR);
    ::_exit(127);
}

// Between fork and exec: only async-signal-safe calls, nothing allocated.
[[noreturn]] void ChildMain(int errFd, const TStartupInfo& si, bool useStdHandles, const char* directory,
    const char* program, char* const* argv, long maxFd)
{
    // A fresh signal state: nothing blocked, nothing ignored (handlers go with the exec).
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int sig = 1; sig < NSIG; ++sig) {
        struct sigaction sa;
        if (::sigaction(sig, nullptr, &sa) == 0 && !(sa.sa_flags & SA_SIGINFO) && sa.sa_handler == SIG_IGN) {
            sa.sa_handler = SIG_DFL;
            ::sigaction(sig, &sa, nullptr);
        }
    }

    if (useStdHandles) {
        // Move the sources above 2 first, so that no dup2 below overwrites a later source.
        const int sources[3] = {si.hStdInput, si.hStdOutput, si.hStdError};
        int moved[3];
        for (int i = 0; i < 3; ++i) {
            int fd = sources[i];
            if (fd < 0)
                fd = ::open("/dev/null", O_RDWR | O_CLOEXEC);
            moved[i] = fd < 0 ? -1 : ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
            if (moved[i] < 0)
                ChildFail(errFd, StageSetup, errno);
        }
        for (int i = 0; i < 3; ++i)
            if (::dup2(moved[i], i) < 0)
                ChildFail(errFd, StageSetup, errno);
    }

    // Nothing of ours beyond the standard handles reaches the child; keep only the error pipe
    // (close-on-exec) until the exec.
    if (errFd != 3) {
        if (::dup3(errFd, 3, O_CLOEXEC) < 0)
            ChildFail(errFd, StageSetup, errno);
        errFd = 3;
    }
    if (::syscall(SYS_close_range, 4u, ~0u, 0u) != 0)
        for (long fd = 4; fd < maxFd; ++fd)
            ::close(static_cast<int>(fd));

    if (directory != nullptr && ::chdir(directory) != 0)
        ChildFail(errFd, StageDirectory, errno);
    ::execve(program, argv, environ);
    ChildFail(errFd, StageExec, errno);
}

} // namespace

bool CreateProcessA(const char* applicationName, const char* commandLine, bool inheritHandles,
    DWORD /*creationFlags: there is no console window to suppress here*/, const char* currentDirectory,
    const TStartupInfo& startupInfo, TProcessInformation& processInformation)
{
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
    if (EndsWithNoCase(program, ".bat") || EndsWithNoCase(program, ".cmd")) {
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

    UniqueFd errRead, errWrite;
    if (!CreatePipeForExec(errRead, errWrite))
        return false;

    const bool useStdHandles = inheritHandles && (startupInfo.dwFlags & STARTF_USESTDHANDLES);
    const long maxFd = ::sysconf(_SC_OPEN_MAX) > 0 ? ::sysconf(_SC_OPEN_MAX) : 1024;
    const pid_t pid = ::fork();
    if (pid < 0) {
        SetLastErrorFromErrno();
        return false;
    }
    if (pid == 0)
        ChildMain(errWrite.Get(), startupInfo, useStdHandles, currentDirectory, program.c_str(), argv.data(), maxFd);

    errWrite.Reset();
    UniqueFd pidfd(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0u)));
    const int pidfdErrno = errno;

    TExecFailure failure{};
    ssize_t n;
    do
        n = ::read(errRead.Get(), &failure, sizeof failure);
    while (n < 0 && errno == EINTR);

    const bool execFailed = n == static_cast<ssize_t>(sizeof failure);
    if (execFailed || !pidfd) {
        if (!execFailed)
            ::kill(pid, SIGKILL);
        while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        if (!execFailed)
            SetLastError(ErrorFromErrno(pidfdErrno));
        else if (failure.Stage == StageDirectory && (failure.Errno == ENOENT || failure.Errno == ENOTDIR))
            SetLastError(ERROR_DIRECTORY);
        else
            SetLastError(ErrorFromErrno(failure.Errno));
        return false;
    }

    processInformation.hProcess = TProcessHandle(std::move(pidfd), pid);
    processInformation.dwProcessId = static_cast<DWORD>(pid);
    return true;
}

} // namespace platform
