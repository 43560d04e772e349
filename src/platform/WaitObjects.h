#pragma once
// Waiting on several descriptors at once, and the unnamed auto-reset event the input writer
// of the console runner waits on. A process handle (pidfd) is signalled once its process has
// ended and stays signalled; an event is signalled by SetEvent and reset by the wait that
// sees it.

#include "Errors.h"
#include "UniqueFd.h"

#include <atomic>
#include <cstdint>
#include <span>

namespace platform {

constexpr DWORD INFINITE = 0xFFFFFFFF;
constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_TIMEOUT = 258;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;

// One object to wait for: a readable descriptor, and whether seeing it signalled resets it.
struct TWaitObject {
    int Fd = -1;
    bool AutoReset = false;
};

// Waits until any object is signalled and returns WAIT_OBJECT_0 + its index, the lowest
// index where several are; WAIT_TIMEOUT when the time ran out; WAIT_FAILED with the last
// error set.
DWORD WaitForMultipleObjects(std::span<const TWaitObject> objects, DWORD milliseconds);

// Unnamed, auto-reset, created non-signalled (an eventfd).
class TEvent {
public:
    TEvent(); // raises EOSError when no event can be made
    bool SetEvent();
    // Back to non-signalled without waiting.
    void ResetEvent();
    TWaitObject WaitObject() const { return {FFd.Get(), true}; }
    int Handle() const { return FFd.Get(); }

private:
    UniqueFd FFd;
};

// One thread waits until another has set it, asleep in the kernel (a futex) rather than
// spinning. Set touches the object's memory only to flip the flag, so the waiter may destroy
// it as soon as Wait returns, even while Set is still in its system call.
class TOneShotSignal {
public:
    void Set();
    void Wait();

private:
    std::atomic<std::uint32_t> FSet{0};
};

} // namespace platform
