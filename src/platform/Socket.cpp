/*
 * Wraps one TCP descriptor in a blocking connect and send, a receive that never waits, and a
 * poll-based wait with a time limit. Each failed system call is raised as a socket error mapped
 * from its errno. The descriptor is made close-on-exec. Sends pass MSG_NOSIGNAL, so a peer that
 * has closed its side gives an error rather than a signal.
 */
#include "Socket.h"

#include "SocketError.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <chrono>

namespace platform {

Socket Socket::CreateTcp()
{
    UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP));
    if (!fd)
        RaiseSocketErrorFromErrno(errno);
    // Requests go out in one write and then we wait for the answer: no point in
    // holding the last segment back.
    const int one = 1;
    ::setsockopt(fd.Get(), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return Socket(std::move(fd));
}

void Socket::Connect(const std::string& ipv4, std::uint16_t port)
{
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    if (inet_pton(AF_INET, ipv4.c_str(), &addr.sin_addr) != 1)
        RaiseSocketError(WSAEINVAL);
    if (::connect(FFd.Get(), reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0)
        return;
    int err = errno;
    // A connect cut short by a signal, or still in progress, goes on in the kernel. Its outcome is
    // read from SO_ERROR once poll reports the socket writable or failed, which also happens when
    // Abort shuts it down from another thread.
    if (err == EINTR || err == EINPROGRESS) {
        // The connect goes on in the kernel; wait for its outcome.
        pollfd pfd{FFd.Get(), POLLOUT, 0};
        while (::poll(&pfd, 1, -1) < 0 && errno == EINTR) {
        }
        socklen_t len = sizeof err;
        if (::getsockopt(FFd.Get(), SOL_SOCKET, SO_ERROR, &err, &len) != 0)
            err = errno;
        if (err == 0)
            return;
    }
    RaiseSocketErrorFromErrno(err);
}

void Socket::Abort() noexcept
{
    if (FFd)
        ::shutdown(FFd.Get(), SHUT_RDWR);
}

void Socket::SendAll(const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::send(FFd.Get(), data, size, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            RaiseSocketErrorFromErrno(errno);
        }
        // A partial send moves the pointer on and shrinks the count, so the loop ends only once
        // every byte has gone.
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

std::ptrdiff_t Socket::TryRecv(char* buffer, std::size_t size)
{
    for (;;) {
        const ssize_t n = ::recv(FFd.Get(), buffer, size, MSG_DONTWAIT);
        if (n >= 0)
            return n;
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return -1;
        RaiseSocketErrorFromErrno(errno);
    }
}

bool Socket::WaitReadable(int timeoutMs)
{
    using Clock = std::chrono::steady_clock;
    // The deadline is fixed once, so a poll interrupted by a signal resumes with only the time
    // left. Rounding up keeps a remainder under one millisecond from turning into a zero wait that
    // would end the wait early.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    pollfd pfd{FFd.Get(), POLLIN, 0};
    for (;;) {
        int wait = -1;
        if (timeoutMs >= 0) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
            wait = left > 0 ? static_cast<int>(left) : 0;
        }
        const int rc = ::poll(&pfd, 1, wait);
        if (rc > 0)
            return true; // POLLIN, POLLHUP or POLLERR: the next receive tells which
        if (rc == 0)
            return false;
        if (errno != EINTR)
            RaiseSocketErrorFromErrno(errno);
    }
}

} // namespace platform
