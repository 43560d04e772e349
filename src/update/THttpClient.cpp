#include "THttpClient.h"

#include "platform/AsciiText.h"
#include "platform/Decimal.h"

#include "HttpExceptions.h"
#include "TAntiFreeze.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <cctype>
#include <limits>
#include <utility>
#include <vector>

namespace update {

namespace {

using platform::ascii::Lower;
using platform::ascii::SameText;
using platform::ascii::Trim;

// A decimal integer with an optional sign and nothing else; false when it does not fit.
bool ParseInteger(const std::string& text, long long& value)
{
    return platform::ParseSignedDecimal(text, value);
}

// A Content-Length: digits and nothing else; false when it does not fit.
bool ParseLength(const std::string& text, long long& value)
{
    return platform::ParseDigits(text, value);
}

// The second space-separated field of a status line as a number, -1 when it is none.
int StatusCode(const std::string& statusLine)
{
    const auto first = statusLine.find(' ');
    if (first == std::string::npos)
        return -1;
    const std::string field = statusLine.substr(first + 1, statusLine.find(' ', first + 1) - first - 1);
    long long code = 0;
    if (!ParseInteger(field, code) || code < -2147483647LL - 1 || code > 2147483647LL)
        return -1;
    return static_cast<int>(code);
}

// Answers that never carry a body.
bool IsBodiless(int code) { return (code >= 100 && code <= 199) || code == 204 || code == 304; }

} // namespace

struct THttpClient::TResponseHead {
    std::string StatusLine;
    int Code = -1;
    std::vector<std::pair<std::string, std::string>> Headers;

    const std::string* Find(const std::string& name) const
    {
        for (const auto& [key, value] : Headers)
            if (SameText(key, name))
                return &value;
        return nullptr;
    }
    std::string Value(const std::string& name) const
    {
        const std::string* value = Find(name);
        return value ? Trim(*value) : std::string();
    }
};

THttpClient::THttpClient(TAntiFreeze* antiFreeze) : FAntiFreeze(antiFreeze), FConnection(antiFreeze) {}

void THttpClient::SetAntiFreeze(TAntiFreeze* antiFreeze)
{
    FAntiFreeze = antiFreeze;
    FConnection.SetAntiFreeze(antiFreeze);
}

void THttpClient::Get(const std::string& url, std::string& target)
{
    // Events served during our waits may try to start another request; two requests
    // on one connection must never interleave.
    if (FBusy)
        throw EHttpClientBusy();
    FBusy = true;
    struct Idle {
        bool& Busy;
        ~Idle() { Busy = false; }
    } idle{FBusy};

    const auto start = THttpConnection::TClock::now();
    const THttpUrl parsed = THttpUrl::Parse(url);
    if (parsed.Protocol != "http")
        throw platform::Exception("Protocol \"" + parsed.Protocol + "\" is not supported.");

    if (FConnection.IsOpen()
        && (!FKeepAlive || FConnection.Host() != parsed.Host || FConnection.Port() != parsed.PortNumber
            || !FConnection.IsReusable()))
        FConnection.Close();
    FKeepAlive = false;
    if (!FConnection.IsOpen())
        FConnection.Open(parsed.Host, parsed.PortNumber, ConnectTimeout);

    FCookies.DropExpired();
    const std::string host = parsed.Port == "80" ? parsed.Host : parsed.Host + ":" + parsed.Port;
    const std::string cookie = AllowCookies ? FCookies.CookieHeader(parsed.Host, parsed.Document) : std::string();

    bool complete = false; // the whole answer, body included, has been taken
    bool keep = false;     // the answer lets the connection stay
    auto finish = [&]() {
        // A connection is only kept at the end of a whole answer: bytes left over from a
        // cut-off one would be read as the next answer.
        FKeepAlive = complete && keep && FConnection.IsOpen() && !FConnection.PeerClosed();
        if (!FKeepAlive)
            FConnection.Close();
    };
    try {
        FConnection.BeginExchange(
            TotalTimeout > 0 ? std::optional(start + std::chrono::milliseconds(TotalTimeout)) : std::nullopt,
            TotalTimeout);
        FConnection.Send(Request.BuildGet(parsed.Document, host, cookie));
        Exchange(parsed, target, complete, keep);
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

void THttpClient::Exchange(const THttpUrl& url, std::string& target, bool& complete, bool& keep)
{
    const TResponseHead head = ReadHead(url);
    FResponseText = head.StatusLine;
    FResponseCode = head.Code;
    keep = !SameText(head.Value("Connection"), "close") && !SameText(head.Value("Proxy-Connection"), "close");

    const int code = head.Code;
    const bool redirect = (code >= 300 && code <= 399 && code != 304) || !head.Value("Location").empty();
    if (!redirect && code >= 200 && code <= 299) {
        if (code != 204)
            ReadBody(head, target, ReadTimeout);
        complete = true;
        return;
    }

    // Refused: take the answer's body first, with a shorter limit, so that it travels
    // with the error and the connection stays in step.
    std::string body;
    if (!IsBodiless(code)) {
        const int limit = ReadTimeout > 0 ? std::min(ReadTimeout, ErrorBodyReadTimeout) : ErrorBodyReadTimeout;
        ReadBody(head, body, limit);
    }
    complete = true;
    throw EHttpProtocolException(code, head.StatusLine, std::move(body));
}

THttpClient::TResponseHead THttpClient::ReadHead(const THttpUrl& url)
{
    std::size_t taken = 0;
    auto readLine = [&]() {
        std::string line = FConnection.ReadLine(MaxLineLength, ReadTimeout);
        taken += line.size() + 2;
        if (taken > MaxHeaderSize)
            throw EMaxHeaderSizeExceeded();
        return line;
    };
    for (;;) {
        TResponseHead head;
        head.StatusLine = readLine();
        head.Code = StatusCode(head.StatusLine);
        for (;;) {
            std::string line = readLine();
            if (line.empty())
                break;
            if ((line[0] == ' ' || line[0] == '\t') && !head.Headers.empty()) {
                // A folded header: the line continues the one before.
                std::string& value = head.Headers.back().second;
                value += ' ';
                value += Trim(line);
                continue;
            }
            const auto colon = line.find(':');
            if (colon == std::string::npos)
                head.Headers.emplace_back(Trim(line), std::string());
            else
                head.Headers.emplace_back(Trim(line.substr(0, colon)), Trim(line.substr(colon + 1)));
        }
        if (AllowCookies)
            for (const auto& [name, value] : head.Headers)
                if (SameText(name, "Set-cookie") || SameText(name, "Set-cookie2"))
                    FCookies.Store(value, url.Host, url.Document);
        if (head.Code != 100)
            return head;
    }
}

void THttpClient::ReadBody(const TResponseHead& head, std::string& target, int timeoutMs)
{
    // The first Content-Length counts.
    const std::string* lengthHeader = head.Find("Content-Length");
    long long length = 0;
    // A length that is there but cannot be read leaves the body's end unknown: taking the
    // body to the close instead would hand a cut one over as whole.
    if (lengthHeader && !ParseLength(Trim(*lengthHeader), length))
        throw platform::EConvertError("'" + Trim(*lengthHeader) + "' is not a valid content length");
    const bool hasLength = lengthHeader != nullptr;

    if (hasLength && length >= 1) {
        // Refused before a byte is read; what is accepted is taken as it arrives, so a
        // length the server never sends costs nothing.
        if (static_cast<unsigned long long>(length) > MaxBodySize)
            throw EBodyTooLarge(MaxBodySize);
        FConnection.ReadBytes(target, static_cast<std::size_t>(length), timeoutMs);
    } else if (Lower(head.Value("Transfer-Encoding")).find("chunked") != std::string::npos) {
        // Coding names are case-insensitive: a "Chunked" body read as raw bytes would hand
        // the chunk framing to the caller as if it were the file.
        ReadChunked(target, timeoutMs);
    } else if (!hasLength) {
        // No length: the body runs to the server's close.
        FConnection.ReadToClose(target, MaxBodySize, timeoutMs);
    }
    // Content-Length 0: no body.
}

void THttpClient::ReadChunked(std::string& target, int timeoutMs)
{
    std::size_t total = 0;
    for (;;) {
        const std::string line = FConnection.ReadLine(MaxLineLength, timeoutMs);
        // Chunk extensions after ";" are of no use to us.
        const std::string sizeText = Trim(line.substr(0, line.find_first_of("; \t")));
        const bool hex = !sizeText.empty() && sizeText.size() <= 15
            && std::all_of(sizeText.begin(), sizeText.end(), [](unsigned char c) { return std::isxdigit(c); });
        if (!hex)
            throw platform::EConvertError("'" + line + "' is not a valid chunk size");
        const std::size_t size = std::stoull(sizeText, nullptr, 16);
        if (size == 0)
            break;
        if (size > MaxBodySize - total)
            throw EBodyTooLarge(MaxBodySize);
        total += size;
        FConnection.ReadBytes(target, size, timeoutMs);
        if (!FConnection.ReadLine(MaxLineLength, timeoutMs).empty())
            throw platform::EConvertError("Chunk data longer than its size");
    }
    // Trailer lines, up to the empty line, carry nothing we use.
    while (!FConnection.ReadLine(MaxLineLength, timeoutMs).empty()) {
    }
}

} // namespace update
