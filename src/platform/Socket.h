#pragma once
// One owned TCP socket (IPv4) with the few calls an HTTP exchange needs: connect,
// send, receive without blocking, and a readiness wait with a time limit.
// Every failure raises ESocketError with the socket error code mapped from errno.

#include "UniqueFd.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

class Socket {
public:
    Socket() = default;
    Socket(Socket&&) noexcept = default;
    Socket& operator=(Socket&&) noexcept = default;

    // A new, unconnected TCP socket.
    static Socket CreateTcp();

    bool IsOpen() const noexcept { return FFd.IsValid(); }
    int Handle() const noexcept { return FFd.Get(); }

    // Blocking connect to a dotted IPv4 address. May run on a helper thread while
    // another thread calls Abort().
    void Connect(const std::string& ipv4, std::uint16_t port);

    // Shuts the socket down both ways; a connect or wait blocked on another thread
    // returns at once. The descriptor stays owned until Close().
    void Abort() noexcept;

    void Close() noexcept { FFd.Reset(); }

    // Sends every byte, blocking as needed.
    void SendAll(const char* data, std::size_t size);

    // Takes what has arrived, without waiting: the number of bytes (> 0), 0 when the
    // peer has closed its side, or -1 when nothing is there yet.
    std::ptrdiff_t TryRecv(char* buffer, std::size_t size);

    // Waits until bytes, the peer's close or an error can be taken: true then, false
    // when timeoutMs ran out. A negative timeoutMs waits without limit.
    bool WaitReadable(int timeoutMs);

private:
    explicit Socket(UniqueFd fd) noexcept : FFd(std::move(fd)) {}
    UniqueFd FFd;
};

} // namespace platform
