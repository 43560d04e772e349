// The HTTP client's reading of an answer. Input: the bytes a loopback server sends in answer
// to one GET, after which it closes. Whatever they are, the client fails or returns a body,
// and a body it returns is the whole body the answer framed: exactly Content-Length bytes,
// the chunks joined, or everything up to the close.

#include "FuzzSupport.h"

#include "platform/UniqueFd.h"
#include "platform/Exceptions.h"
#include "platform/AsciiText.h"
#include "update/THttpClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>

using update::THttpClient;

namespace {

using platform::ascii::Lower;
using platform::ascii::Trim;

// Accepts one connection at a time, reads the request up to its empty line, sends the
// current answer and closes. Lives as long as the process.
class TAnswerServer {
public:
    TAnswerServer()
    {
        FListen.Reset(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (!FListen || ::bind(FListen.Get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0
            || ::listen(FListen.Get(), 8) != 0
            || ::getsockname(FListen.Get(), reinterpret_cast<sockaddr*>(&addr), &len) != 0)
            throw std::runtime_error("no loopback listener");
        FPort = ntohs(addr.sin_port);
        std::thread([this] { Serve(); }).detach();
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(FPort) + "/Version.inf"; }
    void SetAnswer(std::string answer)
    {
        std::lock_guard lock(FLock);
        FAnswer = std::move(answer);
    }

private:
    void Serve()
    {
        for (;;) {
            platform::UniqueFd conn(::accept4(FListen.Get(), nullptr, nullptr, SOCK_CLOEXEC));
            if (!conn)
                continue;
            std::string answer;
            {
                std::lock_guard lock(FLock);
                answer = FAnswer;
            }
            std::string request;
            char buf[4096];
            while (request.find("\r\n\r\n") == std::string::npos) {
                const ssize_t n = ::recv(conn.Get(), buf, sizeof buf, 0);
                if (n <= 0)
                    break;
                request.append(buf, static_cast<std::size_t>(n));
            }
            for (std::size_t sent = 0; sent < answer.size();) {
                const ssize_t n = ::send(conn.Get(), answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
                if (n <= 0)
                    break;
                sent += static_cast<std::size_t>(n);
            }
        }
    }

    platform::UniqueFd FListen;
    std::uint16_t FPort = 0;
    std::mutex FLock;
    std::string FAnswer;
};

// The answer as the client's rules frame it: the head after any 100 answers, and where
// its body lies in the bytes sent. Nothing when the head itself is not whole.
struct TFramed {
    int Code = -1;
    std::vector<std::pair<std::string, std::string>> Headers;
    std::size_t BodyStart = 0;

    const std::string* Find(const std::string& name) const
    {
        for (const auto& [key, value] : Headers)
            if (Lower(key) == Lower(name))
                return &value;
        return nullptr;
    }
};

std::optional<std::string> NextLine(std::string_view answer, std::size_t& pos)
{
    const std::size_t lf = answer.find('\n', pos);
    if (lf == std::string_view::npos)
        return std::nullopt;
    std::string line(answer.substr(pos, lf - pos));
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    pos = lf + 1;
    return line;
}

std::optional<TFramed> Frame(std::string_view answer)
{
    std::size_t pos = 0;
    for (;;) {
        TFramed framed;
        const std::optional<std::string> status = NextLine(answer, pos);
        if (!status)
            return std::nullopt;
        // The second field, with an optional sign, within 32 bits; -1 otherwise.
        const auto first = status->find(' ');
        if (first != std::string::npos) {
            const std::string field = status->substr(first + 1, status->find(' ', first + 1) - first - 1);
            const std::size_t sign = !field.empty() && (field[0] == '+' || field[0] == '-') ? 1 : 0;
            long long value = 0;
            bool number = field.size() > sign;
            for (std::size_t i = sign; number && i < field.size(); ++i) {
                number = std::isdigit(static_cast<unsigned char>(field[i])) && value <= (1LL << 40);
                value = value * 10 + (field[i] - '0');
            }
            if (number && value <= 2147483647LL + (field[0] == '-'))
                framed.Code = static_cast<int>(field[0] == '-' ? -value : value);
        }
        for (;;) {
            const std::optional<std::string> line = NextLine(answer, pos);
            if (!line)
                return std::nullopt;
            if (line->empty())
                break;
            if (((*line)[0] == ' ' || (*line)[0] == '\t') && !framed.Headers.empty()) {
                framed.Headers.back().second += ' ' + Trim(*line);
                continue;
            }
            const auto colon = line->find(':');
            if (colon == std::string::npos)
                framed.Headers.emplace_back(Trim(*line), std::string());
            else
                framed.Headers.emplace_back(Trim(line->substr(0, colon)), Trim(line->substr(colon + 1)));
        }
        framed.BodyStart = pos;
        if (framed.Code != 100)
            return framed;
    }
}

// The chunks of a chunked body joined; nothing when they are not whole.
std::optional<std::string> Unchunk(std::string_view answer, std::size_t pos)
{
    std::string body;
    for (;;) {
        const std::optional<std::string> line = NextLine(answer, pos);
        if (!line)
            return std::nullopt;
        const std::string size = Trim(line->substr(0, line->find_first_of("; \t")));
        if (size.empty() || size.size() > 15
            || !std::all_of(size.begin(), size.end(), [](unsigned char c) { return std::isxdigit(c); }))
            return std::nullopt;
        const std::size_t count = std::stoull(size, nullptr, 16);
        if (count == 0)
            break;
        if (answer.size() - pos < count)
            return std::nullopt;
        body.append(answer.substr(pos, count));
        pos += count;
        const std::optional<std::string> end = NextLine(answer, pos);
        if (!end || !end->empty())
            return std::nullopt;
    }
    for (;;) {
        const std::optional<std::string> trailer = NextLine(answer, pos);
        if (!trailer)
            return std::nullopt;
        if (trailer->empty())
            return body;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static TAnswerServer server;
    const std::string answer(reinterpret_cast<const char*>(data), size);
    server.SetAnswer(answer);

    THttpClient client;
    client.ConnectTimeout = 5000;
    client.ReadTimeout = 5000;
    std::string body;
    try {
        client.Get(server.Url(), body);
    } catch (const platform::Exception&) {
        return 0; // failing is always allowed; what matters is what a success hands over
    }

    const std::string what = "answer " + fuzz::Show(answer) + "\nbody " + fuzz::Show(body);
    const std::optional<TFramed> framed = Frame(answer);
    FUZZ_CHECK(framed.has_value(), what + "\nsuccess without a whole head");
    FUZZ_CHECK(framed->Code >= 200 && framed->Code <= 299, what);
    const std::string* location = framed->Find("Location");
    FUZZ_CHECK(!location || location->empty(), what);
    const std::string_view rest = std::string_view(answer).substr(framed->BodyStart);
    const std::string* coding = framed->Find("Transfer-Encoding");
    const bool chunked = coding && Lower(*coding).find("chunked") != std::string::npos;
    const std::string* length = framed->Find("Content-Length"); // the first one counts
    // Only digits make a length; past 18 of them (leading zeros aside) it is over any cap.
    std::optional<unsigned long long> count;
    if (length && !length->empty()
        && std::all_of(length->begin(), length->end(), [](unsigned char c) { return std::isdigit(c); })) {
        const std::string digits = length->substr(std::min(length->find_first_not_of('0'), length->size()));
        count = digits.size() > 18 ? ~0ULL : digits.empty() ? 0 : std::stoull(digits);
    }
    if (framed->Code == 204) {
        FUZZ_CHECK(body.empty(), what);
    } else if (length && !count) {
        FUZZ_CHECK(false, what + "\nsuccess with an unreadable length");
    } else if (count && *count >= 1) {
        FUZZ_CHECK(rest.size() >= *count, what + "\na cut body taken as whole");
        FUZZ_CHECK(body == rest.substr(0, *count), what);
    } else if (chunked) {
        const std::optional<std::string> chunks = Unchunk(answer, framed->BodyStart);
        FUZZ_CHECK(chunks.has_value(), what + "\nsuccess with chunks that are not whole");
        FUZZ_CHECK(body == *chunks, what);
    } else if (count) {
        FUZZ_CHECK(body.empty(), what);
    } else {
        FUZZ_CHECK(body == rest, what);
    }
    return 0;
}
