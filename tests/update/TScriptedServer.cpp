/*
 * The constructor binds and listens before it returns, then starts a thread that runs Play, which
 * works through the script in order, one connection at a time. A pipe is the stop signal: the
 * destructor writes to it, and each blocking wait in Play also polls it, so destruction ends the
 * thread whichever step it is in. Requests and the step count are updated under FMutex, and each
 * finished step notifies FChanged, which WaitSteps waits on.
 */
#include "TScriptedServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <stdexcept>

TScriptedServer::TScriptedServer(std::vector<Step> script, const char* address, std::uint16_t port)
    : FScript(std::move(script)), FAddress(address)
{
    FListen.Reset(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    // Port 0 lets the system choose a free port; getsockname then reads the chosen one back into
    // addr.
    addr.sin_port = htons(port);
    socklen_t len = sizeof addr;
    const int one = 1;
    if (!FListen || ::inet_pton(AF_INET, address, &addr.sin_addr) != 1
        || ::setsockopt(FListen.Get(), SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) != 0
        || ::bind(FListen.Get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0
        || ::listen(FListen.Get(), 16) != 0
        || ::getsockname(FListen.Get(), reinterpret_cast<sockaddr*>(&addr), &len) != 0)
        throw std::runtime_error("scripted server: cannot listen");
    FPort = ntohs(addr.sin_port);
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        throw std::runtime_error("scripted server: no pipe");
    FStopRead.Reset(fds[0]);
    FStopWrite.Reset(fds[1]);
    // The thread starts last, once every member it reads is set up.
    FThread = std::thread([this] { Play(); });
}

TScriptedServer::~TScriptedServer()
{
    const char stop = 's';
    // The byte only has to make the read end of the pipe readable; the write's result is not
    // checked.
    [[maybe_unused]] const ssize_t n = ::write(FStopWrite.Get(), &stop, 1);
    FThread.join();
}

std::string TScriptedServer::Url(const std::string& path) const
{
    return "http://" + FAddress + ":" + std::to_string(FPort) + path;
}

std::vector<std::string> TScriptedServer::Requests() const
{
    std::lock_guard lock(FMutex);
    return FRequests;
}

bool TScriptedServer::WaitSteps(int n, int timeoutMs) const
{
    std::unique_lock lock(FMutex);
    // FStepsDone is raised under this same mutex, so a step finished between the check and the
    // wait is not missed.
    return FChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return FStepsDone.load() >= n; });
}

bool TScriptedServer::WaitReadable(int fd, int timeoutMs)
{
    // The stop pipe comes first and wins even when fd is readable too; a negative fd polls the
    // stop pipe alone.
    pollfd fds[2] = {{FStopRead.Get(), POLLIN, 0}, {fd, POLLIN, 0}};
    for (;;) {
        const int rc = ::poll(fds, fd >= 0 ? 2 : 1, timeoutMs);
        if (rc < 0 && errno == EINTR)
            continue;
        if (fds[0].revents)
            return false;
        // With a finite timeout, a return of 0 means the time ran out and gives false, just as a
        // stop does.
        return rc > 0;
    }
}

void TScriptedServer::Play()
{
    for (const Step& step : FScript) {
        switch (step.What) {
        case Step::Accept:
            if (!WaitReadable(FListen.Get(), -1))
                return;
            FConn.Reset(::accept4(FListen.Get(), nullptr, nullptr, SOCK_CLOEXEC));
            FPending.clear();
            ++FAccepts;
            break;
        case Step::Read: {
            // A request starts with any bytes the previous Read took in past its header end, so
            // two requests that arrive back to back are split correctly.
            std::string request = std::move(FPending);
            FPending.clear();
            std::size_t end;
            // Reads until the blank line that ends the headers; a body is not read and is left in
            // the socket or in FPending.
            while ((end = request.find("\r\n\r\n")) == std::string::npos) {
                if (!WaitReadable(FConn.Get(), -1))
                    return;
                char buf[4096];
                const ssize_t n = ::recv(FConn.Get(), buf, sizeof buf, 0);
                // The peer closed or failed: the partial request is recorded as it is.
                if (n <= 0)
                    break;
                request.append(buf, static_cast<std::size_t>(n));
            }
            if (end != std::string::npos) {
                FPending = request.substr(end + 4);
                request.resize(end + 4);
            }
            std::lock_guard lock(FMutex);
            FRequests.push_back(std::move(request));
            break;
        }
        case Step::Send:
            for (std::size_t sent = 0; sent < step.Data.size();) {
                const ssize_t n = ::send(FConn.Get(), step.Data.data() + sent, step.Data.size() - sent, MSG_NOSIGNAL);
                if (n <= 0)
                    break; // the client has gone; the rest of the script still runs
                sent += static_cast<std::size_t>(n);
            }
            break;
        case Step::Pause: {
            // Only the stop signal ends a pause early.
            pollfd stop{FStopRead.Get(), POLLIN, 0};
            if (::poll(&stop, 1, step.Ms) > 0)
                return;
            break;
        }
        case Step::Close:
            FConn.Reset();
            break;
        case Step::Reset: {
            // SO_LINGER on with a zero timeout makes the close abort the connection with a reset.
            const linger abortive{1, 0};
            ::setsockopt(FConn.Get(), SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
            FConn.Reset();
            break;
        }
        }
        {
            std::lock_guard lock(FMutex);
            // Counted for every step, whatever it did, including a Send the peer stopped taking.
            ++FStepsDone;
        }
        FChanged.notify_all();
    }
    // After the last step the connection stays open until the stop signal.
    WaitReadable(-1, -1);
}
