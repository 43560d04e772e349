#pragma once
// Http1: GET of one absolute http URL into a memory buffer over HTTP/1.1, with the
// connection kept between requests when the answers allow it, cookies kept in memory,
// time limits on the connect and on every wait for bytes, and the window served
// through the anti-freeze while it waits. Redirects are not followed and no
// credentials are sent: such answers are failures.

#include "TCookieStore.h"
#include "THttpConnection.h"
#include "THttpRequestHeaders.h"
#include "THttpUrl.h"

#include <cstddef>
#include <string>

namespace update {

class TAntiFreeze;

class THttpClient {
public:
    // Longest status, header or chunk-size line.
    static constexpr std::size_t MaxLineLength = 16384;
    // Most bytes of status lines and headers one answer may take, 100 answers before it
    // included (each line counted with CR LF): far beyond any real answer, and a bound on
    // what a server can make us hold.
    static constexpr std::size_t MaxHeaderSize = 256 * 1024;
    // Read limit while the body of a refused answer is taken.
    static constexpr int ErrorBodyReadTimeout = 2000;

    explicit THttpClient(TAntiFreeze* antiFreeze = nullptr);
    THttpClient(const THttpClient&) = delete;
    THttpClient& operator=(const THttpClient&) = delete;

    // Limits in ms; 0 means none (a connect while the anti-freeze serves the window
    // then still has 120000 ms).
    int ConnectTimeout = 0;
    int ReadTimeout = 0;
    // Limit in ms for a whole exchange, counted from the start of Get; 0 means none. A
    // server that trickles its answer a byte at a time never runs out the read limit.
    int TotalTimeout = 120000;
    // Largest body taken, in bytes: the tool's files are a few hundred kilobytes, and a
    // server must not make us hold gigabytes. Bigger bodies fail with EBodyTooLarge.
    std::size_t MaxBodySize = 256u << 20;
    // Cookies set by answers are stored and sent back.
    bool AllowCookies = true;
    // The headers every request carries (Accept and User-Agent are preset).
    THttpRequestHeaders Request;

    // Fetches url and appends the answer's body to target. Every failure raises an
    // exception derived from platform::Exception: EHttpProtocolException for an answer
    // that is not accepted (redirects, 401, 404, 500 ...), EConnectTimeout,
    // EReadTimeout, ETotalTimeout, EConnClosedGracefully, EMaxLineLengthExceeded,
    // EMaxHeaderSizeExceeded, EBodyTooLarge, platform::ESocketError, or EHttpClientBusy at once when a Get is already running
    // (a nested call from an event served during the waits). After a failure target
    // may hold part of a body.
    void Get(const std::string& url, std::string& target);

    bool Busy() const { return FBusy; }
    // A connection is open (kept from the last answer).
    bool Connected() const { return FConnection.IsOpen(); }

    // The last answer's status line and code (-1 when the code is not a number).
    const std::string& ResponseText() const { return FResponseText; }
    int ResponseCode() const { return FResponseCode; }

    TCookieStore& CookieManager() { return FCookies; }
    TAntiFreeze* AntiFreeze() const { return FAntiFreeze; }
    void SetAntiFreeze(TAntiFreeze* antiFreeze);

private:
    struct TResponseHead;
    void Exchange(const THttpUrl& url, std::string& target, bool& complete, bool& keep);
    TResponseHead ReadHead(const THttpUrl& url);
    void ReadBody(const TResponseHead& head, std::string& target, int timeoutMs);
    void ReadChunked(std::string& target, int timeoutMs);

    TAntiFreeze* FAntiFreeze;
    THttpConnection FConnection;
    TCookieStore FCookies;
    bool FBusy = false;
    bool FKeepAlive = false; // the last answer allowed another request on its connection
    std::string FResponseText;
    int FResponseCode = 0;
};

} // namespace update
