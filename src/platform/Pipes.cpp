/*
 * Wraps pipe2, fcntl, poll, ioctl, read and write as bool-returning calls on raw or UniqueFd
 * descriptors, setting the last error from errno on failure; writes go through WriteAll with
 * SIGPIPE held back.
 */
#include "Pipes.h"

#include "FileOps.h"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace platform {

bool CreatePipe(UniqueFd& readEnd, UniqueFd& writeEnd, bool inheritable)
{
    int fds[2];
    if (::pipe2(fds, inheritable ? 0 : O_CLOEXEC) != 0) {
        SetLastErrorFromErrno();
        return false;
    }
    // The owners are reset only after pipe2 succeeded, so a failure leaves them untouched.
    readEnd.Reset(fds[0]);
    writeEnd.Reset(fds[1]);
    return true;
}

bool DuplicateHandle(int source, UniqueFd& target, bool inheritable)
{
    const int fd = ::fcntl(source, inheritable ? F_DUPFD : F_DUPFD_CLOEXEC, 0);
    if (fd < 0) {
        SetLastErrorFromErrno();
        return false;
    }
    target.Reset(fd);
    return true;
}

bool WaitForPipeData(int handle)
{
    pollfd entry{handle, POLLIN, 0};
    int n;
    do
        n = ::poll(&entry, 1, -1);
    while (n < 0 && errno == EINTR);
    // poll waits without a timeout and is restarted after signals; revents is not looked at, so a
    // hang-up also ends the wait.
    if (n < 0) {
        SetLastErrorFromErrno();
        return false;
    }
    return true;
}

bool PeekNamedPipe(int handle, DWORD& totalBytesAvail)
{
    int waiting = 0;
    if (::ioctl(handle, FIONREAD, &waiting) != 0) {
        totalBytesAvail = 0;
        SetLastErrorFromErrno();
        return false;
    }
    totalBytesAvail = static_cast<DWORD>(waiting);
    return true;
}

bool ReadFile(int handle, void* buffer, DWORD toRead, DWORD& bytesRead)
{
    bytesRead = 0;
    ssize_t n;
    do
        n = ::read(handle, buffer, toRead);
    while (n < 0 && errno == EINTR);
    if (n < 0) {
        SetLastErrorFromErrno();
        return false;
    }
    // A zero-byte read of a nonzero request is end of file; a zero-byte request succeeds with
    // nothing read.
    if (n == 0 && toRead > 0) {
        SetLastError(ERROR_BROKEN_PIPE);
        return false;
    }
    bytesRead = static_cast<DWORD>(n);
    return true;
}

bool WriteFile(int handle, const void* buffer, DWORD toWrite, DWORD& bytesWritten)
{
    bytesWritten = 0;
    // A write to a pipe without reader raises SIGPIPE at the writing thread. Keep it blocked
    // here and take it back if it was raised, so only EPIPE remains.
    sigset_t pipeSet, oldSet;
    sigemptyset(&pipeSet);
    sigaddset(&pipeSet, SIGPIPE);
    sigset_t pending;
    sigemptyset(&pending);
    sigpending(&pending);
    // A SIGPIPE already pending before this call belongs to someone else and must not be consumed
    // below.
    const bool wasPending = sigismember(&pending, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &pipeSet, &oldSet);

    std::size_t written = 0;
    const int err = WriteAll(handle, {static_cast<const char*>(buffer), toWrite}, &written);
    bytesWritten = static_cast<DWORD>(written);

    if (err == EPIPE && !wasPending) {
        // The zero timeout takes back only a SIGPIPE that this write has already raised, without
        // waiting.
        const timespec zero{};
        while (sigtimedwait(&pipeSet, nullptr, &zero) < 0 && errno == EINTR) {
        }
    }
    // The old mask comes back only after the signal has been taken, so it is not delivered on
    // unblocking.
    pthread_sigmask(SIG_SETMASK, &oldSet, nullptr);
    if (err != 0) {
        SetLastError(ErrorFromErrno(err));
        return false;
    }
    return true;
}

} // namespace platform
