#include "ProcessHandle.h"

#include "UniqueFd.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform::kernel32 {

namespace {

class TProcessObject : public THandleObject {
public:
    TProcessObject(UniqueFd pidfd, DWORD pid, DWORD access) : FPidFd(std::move(pidfd)), FPid(pid), FAccess(access) {}
    UniqueFd FPidFd;
    DWORD FPid;
    DWORD FAccess;
};

DWORD ProcessError(int err)
{
    // No such process, or an id that cannot name one: the id is a bad parameter.
    if (err == ESRCH || err == EINVAL)
        return ERROR_INVALID_PARAMETER;
    return ErrorFromErrno(err);
}

} // namespace

HANDLE OpenProcess(DWORD desiredAccess, bool inheritHandle, DWORD processId)
{
    if (processId == 0 || processId > 0x7fffffffu) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    UniqueFd pidfd(static_cast<int>(::syscall(SYS_pidfd_open, static_cast<pid_t>(processId), 0u)));
    if (!pidfd) {
        SetLastError(ProcessError(errno));
        return nullptr;
    }
    // pidfd_open gives a close-on-exec descriptor; an inheritable handle is one without it.
    if (inheritHandle && ::fcntl(pidfd.Get(), F_SETFD, 0) != 0) {
        SetLastErrorFromErrno();
        return nullptr;
    }
    return new TProcessObject(std::move(pidfd), processId, desiredAccess);
}

bool TerminateProcess(HANDLE process, DWORD /*exitCode*/)
{
    auto* proc = dynamic_cast<TProcessObject*>(process);
    if (proc == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    if (!(proc->FAccess & PROCESS_TERMINATE)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    if (::syscall(SYS_pidfd_send_signal, proc->FPidFd.Get(), SIGKILL, nullptr, 0u) != 0) {
        // A process that has ended and been reaped reports ESRCH: it is no longer there to end.
        SetLastError(errno == ESRCH ? ERROR_ACCESS_DENIED : ProcessError(errno));
        return false;
    }
    return true;
}

DWORD WaitForSingleObject(HANDLE process, DWORD milliseconds)
{
    auto* proc = dynamic_cast<TProcessObject*>(process);
    if (proc == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
    const TWaitObject object{proc->FPidFd.Get(), false};
    return WaitForMultipleObjects({&object, 1}, milliseconds);
}

DWORD GetProcessId(HANDLE process)
{
    auto* proc = dynamic_cast<TProcessObject*>(process);
    return proc ? proc->FPid : 0;
}

} // namespace platform::kernel32
