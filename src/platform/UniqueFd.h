/*
 * Holds one file descriptor, with -1 meaning none. A move hands the descriptor over and leaves the
 * source at -1, so exactly one owner ever closes it. Reset closes the old descriptor after taking
 * the new one.
 */
#pragma once
// One owner per file descriptor: closed when the owner goes, never copied.

#include <unistd.h>
#include <utility>

namespace platform {

class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) noexcept : FFd(fd) {}
    ~UniqueFd() { Reset(); }

    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    UniqueFd(UniqueFd&& other) noexcept : FFd(other.Release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept
    {
        if (this != &other)
            Reset(other.Release());
        return *this;
    }

    int Get() const noexcept { return FFd; }
    bool IsValid() const noexcept { return FFd >= 0; }
    explicit operator bool() const noexcept { return IsValid(); }

    // Gives up ownership without closing; from then on the caller must close the returned
    // descriptor.
    int Release() noexcept { return std::exchange(FFd, -1); }
    void Reset(int fd = -1) noexcept
    {
        const int old = std::exchange(FFd, fd);
        if (old >= 0)
            ::close(old);
    }

private:
    int FFd = -1;
};

} // namespace platform
