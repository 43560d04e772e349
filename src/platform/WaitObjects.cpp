#include "WaitObjects.h"

#include "Exceptions.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <linux/futex.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace platform {

TEvent::TEvent() : FFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
    if (!FFd)
        RaiseLastOSError(SetLastErrorFromErrno());
}

bool TEvent::SetEvent()
{
    const std::uint64_t one = 1;
    ssize_t n;
    do
        n = ::write(FFd.Get(), &one, sizeof one);
    while (n < 0 && errno == EINTR);
    if (n < 0 && errno != EAGAIN) { // EAGAIN: the counter is saturated, so it is signalled anyway
        SetLastErrorFromErrno();
        return false;
    }
    return true;
}

void TEvent::ResetEvent()
{
    std::uint64_t count;
    while (::read(FFd.Get(), &count, sizeof count) < 0 && errno == EINTR) {
    }
}

namespace {

long Futex(std::atomic<std::uint32_t>& word, int op, std::uint32_t value)
{
    static_assert(sizeof(std::atomic<std::uint32_t>) == sizeof(std::uint32_t));
    return ::syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word), op | FUTEX_PRIVATE_FLAG, value, nullptr, nullptr, 0);
}

} // namespace

void TOneShotSignal::Set()
{
    FSet.store(1, std::memory_order_release);
    // Only the address goes to the kernel: waking a waiter that has already gone is harmless.
    Futex(FSet, FUTEX_WAKE, 1);
}

void TOneShotSignal::Wait()
{
    // The kernel sleeps only while the word is still 0, so a Set between the look and the
    // sleep is not lost; a wake-up that finds it 0 (a stray one) sleeps again.
    while (FSet.load(std::memory_order_acquire) == 0)
        Futex(FSet, FUTEX_WAIT, 0);
}

DWORD WaitForMultipleObjects(std::span<const TWaitObject> objects, DWORD milliseconds)
{
    std::vector<pollfd> fds(objects.size());
    for (std::size_t i = 0; i < objects.size(); ++i)
        fds[i] = {objects[i].Fd, POLLIN, 0};

    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        int timeout = -1;
        if (milliseconds != INFINITE) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            timeout = left > 0 ? static_cast<int>(left) : 0;
        }
        const int ready = ::poll(fds.data(), fds.size(), timeout);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            SetLastErrorFromErrno();
            return WAIT_FAILED;
        }
        if (ready == 0)
            return WAIT_TIMEOUT;
        for (std::size_t i = 0; i < fds.size(); ++i) {
            if (fds[i].revents & POLLNVAL) {
                SetLastError(ERROR_INVALID_HANDLE);
                return WAIT_FAILED;
            }
            if (fds[i].revents == 0)
                continue;
            if (objects[i].AutoReset) {
                // Another waiter may have taken the signal first; then keep waiting.
                std::uint64_t count;
                if (::read(objects[i].Fd, &count, sizeof count) != static_cast<ssize_t>(sizeof count))
                    continue;
            }
            return WAIT_OBJECT_0 + static_cast<DWORD>(i);
        }
    }
}

} // namespace platform
