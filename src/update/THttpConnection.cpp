#include "THttpConnection.h"

#include "HttpExceptions.h"
#include "TAntiFreeze.h"

#include "platform/Memory.h"
#include "platform/Resolver.h"
#include "platform/SocketError.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <new>
#include <stdexcept>
#include <system_error>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace update {

void THttpConnection::Open(const std::string& host, std::uint16_t port, int connectTimeoutMs)
{
    Close();
    const std::string ip = platform::ResolveHostIPv4(host);
    FSocket = platform::Socket::CreateTcp();
    try {
        const bool serveWindow = FAntiFreeze && FAntiFreeze->ShouldProcess();
        int limit = std::max(connectTimeoutMs, 0);
        if (limit == 0 && serveWindow)
            limit = AntiFreezeConnectLimit;
        if (limit > 0)
            ConnectOnHelperThread(ip, port, limit, serveWindow);
        else
            FSocket.Connect(ip, port);
    } catch (...) {
        FSocket.Close();
        throw;
    }
    FHost = host;
    FPort = port;
}

void THttpConnection::ConnectOnHelperThread(const std::string& ip, std::uint16_t port, int limitMs,
                                            bool serveWindow)
{
    std::mutex lock;
    std::condition_variable finished;
    bool done = false;
    platform::DWORD error = 0;
    platform::Socket& socket = FSocket;
    std::thread helper;
    try {
        helper = std::thread([&socket, &ip, port, &lock, &finished, &done, &error]() {
            platform::DWORD failure = 0;
            try {
                socket.Connect(ip, port);
            } catch (const platform::ESocketError& e) {
                failure = e.ErrorCode;
            }
            std::lock_guard guard(lock);
            error = failure;
            done = true;
            finished.notify_one();
        });
    } catch (const std::system_error& e) {
        throw platform::EThread(std::string("Thread creation error: ") + e.what());
    }
    // However this function is left, the helper thread has ended by then.
    struct Join {
        std::thread& Thread;
        platform::Socket& Socket;
        ~Join()
        {
            if (Thread.joinable()) {
                Socket.Abort();
                Thread.join();
            }
        }
    } join{helper, socket};

    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(limitMs);
    for (;;) {
        // The window is served after every step of 125 ms, and before the helper's end is
        // taken. A step ends early when the connect is done: waiting out the rest of it
        // would only delay every download.
        bool connected;
        {
            std::unique_lock guard(lock);
            connected = finished.wait_for(guard, std::chrono::milliseconds(ConnectStep), [&done] { return done; });
        }
        if (serveWindow)
            FAntiFreeze->Process();
        if (connected)
            break;
        if (Clock::now() >= deadline) {
            socket.Abort();
            helper.join();
            throw EConnectTimeout();
        }
    }
    helper.join();
    if (error != 0)
        platform::RaiseSocketError(error);
}

void THttpConnection::Close()
{
    FSocket.Close();
    FHost.clear();
    FPort = 0;
    FPeerClosed = false;
    FBuffer.clear();
    FPos = 0;
}

bool THttpConnection::IsReusable()
{
    if (!IsOpen() || FPeerClosed || Buffered() > 0)
        return false;
    try {
        // Anything readable on an idle connection is either the server's close or bytes
        // that belong to no answer of ours: either way it cannot carry the next request.
        return !FSocket.WaitReadable(1);
    } catch (const platform::Exception&) {
        return false;
    }
}

void THttpConnection::Send(const std::string& data) { FSocket.SendAll(data.data(), data.size()); }

void THttpConnection::BeginExchange(std::optional<TClock::time_point> deadline, int limitMs)
{
    FDeadline = deadline;
    FDeadlineMs = limitMs;
    FNextServe = TClock::now() + std::chrono::milliseconds(FAntiFreeze ? std::max(FAntiFreeze->IdleTimeOut, 1) : 0);
}

void THttpConnection::Keep(bool serveWindow)
{
    if (serveWindow && TClock::now() >= FNextServe) {
        FAntiFreeze->Process();
        // The beat keeps to the times it set out from, so that a late serve on a busy
        // machine does not push every later one back past the end of a wait; a beat missed
        // altogether is not made up in a burst.
        const std::chrono::milliseconds beat(std::max(FAntiFreeze->IdleTimeOut, 1));
        FNextServe += beat;
        if (const TClock::time_point now = TClock::now(); FNextServe <= now)
            FNextServe = now + beat;
    }
    if (FDeadline && TClock::now() >= *FDeadline)
        throw ETotalTimeout(FDeadlineMs);
}

void THttpConnection::WaitForData(int timeoutMs)
{
    // The window is served on a steady beat, whether bytes come or not: a server that
    // sends a byte now and then must not keep it unserved. Each wait for bytes has its
    // own limit; the exchange as a whole has another.
    const bool serveWindow = FAntiFreeze && FAntiFreeze->ShouldProcess();
    const std::optional<TClock::time_point> readEnd =
        timeoutMs > 0 ? std::optional(TClock::now() + std::chrono::milliseconds(timeoutMs)) : std::nullopt;
    for (;;) {
        Keep(serveWindow);
        const TClock::time_point now = TClock::now();
        if (readEnd && now >= *readEnd)
            throw EReadTimeout();
        std::optional<TClock::time_point> until = readEnd;
        for (const auto& limit : {FDeadline, serveWindow ? std::optional(FNextServe) : std::nullopt})
            if (limit && (!until || *limit < *until))
                until = limit;
        int waitMs = -1;
        if (until)
            waitMs = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(*until - now).count());
        if (FSocket.WaitReadable(waitMs))
            return;
    }
}

std::size_t THttpConnection::Receive(char* dst, std::size_t size, int timeoutMs)
{
    if (FPeerClosed)
        return 0;
    const bool serveWindow = FAntiFreeze && FAntiFreeze->ShouldProcess();
    for (;;) {
        const std::ptrdiff_t n = FSocket.TryRecv(dst, size);
        if (n > 0) {
            Keep(serveWindow);
            return static_cast<std::size_t>(n);
        }
        if (n == 0) {
            FPeerClosed = true;
            return 0;
        }
        WaitForData(timeoutMs);
    }
}

bool THttpConnection::Fill(int timeoutMs)
{
    if (FPos > 0 && FPos == FBuffer.size()) {
        FBuffer.clear();
        FPos = 0;
    } else if (FPos > RecvBlockSize) {
        FBuffer.erase(0, FPos);
        FPos = 0;
    }
    const std::size_t old = FBuffer.size();
    FBuffer.resize(old + RecvBlockSize);
    std::size_t got = 0;
    try {
        got = Receive(FBuffer.data() + old, RecvBlockSize, timeoutMs);
    } catch (...) {
        FBuffer.resize(old);
        throw;
    }
    FBuffer.resize(old + got);
    return got > 0;
}

std::string THttpConnection::ReadLine(std::size_t maxLength, int timeoutMs)
{
    std::size_t searchFrom = FPos;
    for (;;) {
        const auto lf = FBuffer.find('\n', searchFrom);
        if (lf != std::string::npos) {
            std::string line = FBuffer.substr(FPos, lf - FPos);
            FPos = lf + 1;
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (line.size() > maxLength)
                throw EMaxLineLengthExceeded();
            return line;
        }
        // maxLength bytes and a CR may still be followed by the LF; more cannot.
        if (Buffered() > maxLength + 1)
            throw EMaxLineLengthExceeded();
        const std::size_t scanned = FBuffer.size() - FPos;
        if (!Fill(timeoutMs))
            throw EConnClosedGracefully();
        // Fill may have moved the unread bytes to the front.
        searchFrom = FPos + scanned;
    }
}

// The end of a body received straight into its string. The string is sized ahead of the bytes
// that came, a block at a time, without setting the block's bytes first: the socket's copy is
// the one pass over them. A block is as large as what came so far (at least a line read's
// worth, at most BodyBlockSize), so a server that announces much and sends little costs little.
// However the receiving ends, the string is sized back to the bytes that came.
class THttpConnection::TBodyFill {
public:
    explicit TBodyFill(std::string& target) : FTarget(target), FFilled(target.size()) {}
    TBodyFill(const TBodyFill&) = delete;
    TBodyFill& operator=(const TBodyFill&) = delete;
    ~TBodyFill() { FTarget.resize(FFilled); }

    // Where the next bytes go, and how many fit there: the rest of the block sized ahead, or a
    // new block. `left` bytes are still to come (npos: up to the server's close), more than 0.
    char* Free(std::size_t left, std::size_t& room)
    {
        if (FFilled == FTarget.size()) {
            const std::size_t block = std::min({left, BodyBlockSize,
                                                std::max(FFilled, RecvBlockSize)});
            MakeRoom(FTarget, block, left == std::string::npos ? left : left - block);
            platform::ResizeForOverwrite(FTarget, FFilled + block);
        }
        room = std::min(FTarget.size() - FFilled, left);
        return FTarget.data() + FFilled;
    }
    void Took(std::size_t size) { FFilled += size; }

private:
    std::string& FTarget;
    std::size_t FFilled;
};

void THttpConnection::ReadBytes(std::string& target, std::size_t count, int timeoutMs)
{
    // The room grows with the bytes that came, never with what the server only announced.
    const std::size_t buffered = std::min(count, Buffered());
    target.append(FBuffer, FPos, buffered);
    FPos += buffered;
    count -= buffered;
    TBodyFill fill(target);
    while (count > 0) {
        std::size_t room = 0;
        char* const free = fill.Free(count, room);
        const std::size_t got = Receive(free, room, timeoutMs);
        if (got == 0)
            throw EConnClosedGracefully();
        fill.Took(got);
        count -= got;
    }
}

void THttpConnection::ReadToClose(std::string& target, std::size_t limit, int timeoutMs)
{
    std::size_t taken = Buffered();
    if (taken > limit)
        throw EBodyTooLarge(limit);
    target.append(FBuffer, FPos, std::string::npos);
    FBuffer.clear();
    FPos = 0;
    TBodyFill fill(target);
    for (;;) {
        std::size_t room = 0;
        char* const free = fill.Free(std::string::npos, room);
        const std::size_t got = Receive(free, room, timeoutMs);
        if (got == 0)
            break;
        if (got > limit - taken)
            throw EBodyTooLarge(limit);
        taken += got;
        fill.Took(got);
    }
}

void THttpConnection::MakeRoom(std::string& target, std::size_t size, std::size_t announced)
{
    // The room grows with what has come (every growth copies what is there): twice over for
    // a small body, fourfold for a large one, but never past what the server still
    // announces, so the room is never more than four times the bytes that came. A large
    // body's room is fresh memory asked for large pages first, so filling hundreds of
    // megabytes takes a few hundred page faults, not one every 4 KiB.
    constexpr std::size_t LargeRoom = std::size_t(4) << 20;
    if (size <= target.capacity() - target.size())
        return;
    const std::size_t needed = target.size() + size;
    std::size_t room = target.size() * (needed >= LargeRoom ? 4 : 2);
    if (announced != std::string::npos)
        room = std::min(room, needed + announced);
    room = std::max(room, needed);
    try {
        // Into a new string: reserving on the old one would round the room up to twice its
        // capacity.
        std::string grown;
        grown.reserve(room);
        if (room >= LargeRoom)
            platform::PrepareLargeFill(grown.data(), grown.capacity());
        grown.append(target);
        target.swap(grown);
    } catch (const std::exception&) {
        throw platform::Exception("Out of memory.");
    }
}

} // namespace update
