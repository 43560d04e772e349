#pragma once
// Copies of a harmless program (/bin/sleep) saved under chosen names in a private
// directory, started as children of the test. Children still running when the owner goes
// are killed and reaped, so a test never leaves a process behind.

#include "common/TempDir.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

class TProgramCopies {
public:
    TProgramCopies() = default;
    ~TProgramCopies()
    {
        for (pid_t pid : FChildren) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
    TProgramCopies(const TProgramCopies&) = delete;
    TProgramCopies& operator=(const TProgramCopies&) = delete;

    const std::string& Dir() const { return FDir.Path(); }

    // Starts a copy of /bin/sleep saved as `name`, with argv[0] set to `argv0` (the name when
    // empty), sleeping for a minute; with `environment` as its whole environment when given.
    pid_t Start(const std::string& name, const std::string& argv0 = {},
        const std::optional<std::vector<std::string>>& environment = std::nullopt)
    {
        const std::string path = FDir.File(name);
        if (!std::filesystem::exists(path))
            std::filesystem::copy_file("/bin/sleep", path);
        std::string arg0 = argv0.empty() ? path : argv0;
        std::string seconds = "60";
        char* argv[] = {arg0.data(), seconds.data(), nullptr};
        std::vector<std::string> envCopy = environment.value_or(std::vector<std::string>());
        std::vector<char*> envp;
        for (std::string& entry : envCopy)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
        pid_t pid = 0;
        if (const int rc = ::posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, environment ? envp.data() : environ); rc != 0)
            throw std::runtime_error("posix_spawn failed: " + std::to_string(rc));
        FChildren.push_back(pid);
        // Wait until the child runs the copy rather than the test binary it was forked from.
        for (int i = 0; i < 2000; ++i) {
            std::error_code ec;
            if (std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec).string() == path)
                break;
            ::usleep(1000);
        }
        return pid;
    }

    // Reaps the child and tells whether SIGKILL ended it. A child that was not ended is
    // not waited for until its sleep runs out: after ten seconds it is stopped with SIGTERM.
    bool WaitKilled(pid_t pid)
    {
        int status = 0;
        pid_t reaped = 0;
        for (int i = 0; i < 10000 && (reaped = ::waitpid(pid, &status, WNOHANG)) == 0; ++i)
            ::usleep(1000);
        if (reaped == 0) {
            ::kill(pid, SIGTERM);
            reaped = ::waitpid(pid, &status, 0);
        }
        Forget(pid);
        return reaped == pid && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    }

    // True while the child has not ended.
    static bool Running(pid_t pid)
    {
        siginfo_t info {};
        return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
    }

    // Kills and reaps the child now.
    void Stop(pid_t pid)
    {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        Forget(pid);
    }

private:
    void Forget(pid_t pid) { std::erase(FChildren, pid); }

    TTempDir FDir; // removed after the children are gone
    std::vector<pid_t> FChildren;
};
