#pragma once
// The TCP connection under the HTTP client: connect with a time limit on a helper
// thread, one write per request, and buffered reads of lines and byte runs whose
// waits are limited and, through the anti-freeze, keep the window served.

#include "platform/Socket.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace update {

class TAntiFreeze;

class THttpConnection {
public:
    // Most bytes taken from the socket per read of lines.
    static constexpr std::size_t RecvBlockSize = 32768;
    // Most bytes taken from the socket per read of a body, straight into the body's string:
    // large enough that a fast server is drained in few calls; the body's room runs ahead of
    // the bytes that came by at most this.
    static constexpr std::size_t BodyBlockSize = std::size_t(1) << 20;
    // A limit of 0 counts as this while the anti-freeze serves the window.
    static constexpr int AntiFreezeConnectLimit = 120000;
    // Step of the window thread while the helper thread connects.
    static constexpr int ConnectStep = 125;

    explicit THttpConnection(TAntiFreeze* antiFreeze = nullptr) : FAntiFreeze(antiFreeze) {}

    void SetAntiFreeze(TAntiFreeze* antiFreeze) { FAntiFreeze = antiFreeze; }

    bool IsOpen() const { return FSocket.IsOpen(); }
    const std::string& Host() const { return FHost; }
    std::uint16_t Port() const { return FPort; }
    // The server has closed its side (seen by a read).
    bool PeerClosed() const { return FPeerClosed; }

    // Resolves host and connects. With connectTimeoutMs > 0 (or 0 while the anti-freeze
    // serves the window) the connect runs on a helper thread while this thread waits in
    // steps of 125 ms, serving the window after each. Raises ESocketError or
    // EConnectTimeout; the socket is closed then.
    void Open(const std::string& host, std::uint16_t port, int connectTimeoutMs);
    void Close();

    // For an idle connection kept from an earlier answer: false when the server has
    // closed it (looked for during 1 ms) or sent bytes nobody asked for.
    bool IsReusable();

    // An exchange starts: its reads fail with ETotalTimeout(limitMs) once `deadline` has
    // passed (none: no such limit), and while they wait or take bytes the window is
    // served every IdleTimeOut ms of the anti-freeze, counted from now.
    using TClock = std::chrono::steady_clock;
    void BeginExchange(std::optional<TClock::time_point> deadline, int limitMs);

    void Send(const std::string& data);

    // One line without its LF (and a CR before it). Raises EMaxLineLengthExceeded for a
    // line longer than maxLength, EConnClosedGracefully when the server closes first.
    std::string ReadLine(std::size_t maxLength, int timeoutMs);

    // Appends exactly count bytes to target, which grows as they arrive. On a failure
    // target keeps the bytes that did arrive; EConnClosedGracefully when the server
    // closes first.
    void ReadBytes(std::string& target, std::size_t count, int timeoutMs);

    // Appends everything up to the server's close to target; EBodyTooLarge as soon as
    // more than limit bytes have come.
    void ReadToClose(std::string& target, std::size_t limit, int timeoutMs);

private:
    void ConnectOnHelperThread(const std::string& ip, std::uint16_t port, int limitMs, bool serveWindow);
    // Takes one block from the socket into the line buffer; false when the server has closed.
    bool Fill(int timeoutMs);
    // Takes up to size bytes into dst, waiting as needed; 0 when the server has closed.
    std::size_t Receive(char* dst, std::size_t size, int timeoutMs);
    // Waits for bytes within the limit; raises EReadTimeout when none come, ETotalTimeout
    // when the exchange's time is up.
    void WaitForData(int timeoutMs);
    // Serves the window when its time has come; raises ETotalTimeout when the exchange's
    // time is up.
    void Keep(bool serveWindow);
    std::size_t Buffered() const { return FBuffer.size() - FPos; }

    TAntiFreeze* FAntiFreeze;
    platform::Socket FSocket;
    std::string FHost;
    std::uint16_t FPort = 0;
    bool FPeerClosed = false;
    std::optional<TClock::time_point> FDeadline;
    int FDeadlineMs = 0;
    TClock::time_point FNextServe;
    std::string FBuffer; // received, not yet consumed from FPos on
    std::size_t FPos = 0;
    // The end of a body being received into its string.
    class TBodyFill;
    // Makes room in target for size more bytes, `announced` more to come after them (npos:
    // the server does not say).
    static void MakeRoom(std::string& target, std::size_t size, std::size_t announced);
};

} // namespace update
