#include "THttpRequestHeaders.h"

namespace {

bool IsBreak(char c) { return c == ' ' || c == '\t' || c == ','; }

std::string TrimRight(std::string s)
{
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.pop_back();
    return s;
}

std::string TrimLeft(const std::string& s)
{
    const auto first = s.find_first_not_of(" \t");
    return first == std::string::npos ? std::string() : s.substr(first);
}

} // namespace

std::vector<std::string> FoldHeaderLine(const std::string& line, std::size_t maxLength)
{
    std::vector<std::string> pieces;
    std::string rest = TrimRight(line);
    while (rest.size() > maxLength) {
        // The last break that keeps this piece within the limit; failing that, the
        // first one after it. A comma stays with the text before it.
        std::size_t cut = std::string::npos;
        for (std::size_t i = maxLength; i > 0; --i) {
            const std::size_t at = rest[i] == ',' ? i + 1 : i;
            if (IsBreak(rest[i]) && at <= maxLength) {
                cut = i;
                break;
            }
        }
        if (cut == std::string::npos) {
            for (std::size_t i = maxLength; i < rest.size(); ++i)
                if (IsBreak(rest[i])) {
                    cut = i;
                    break;
                }
        }
        if (cut == std::string::npos)
            break;
        const std::size_t end = rest[cut] == ',' ? cut + 1 : cut;
        std::string head = TrimRight(rest.substr(0, end));
        std::string tail = TrimLeft(rest.substr(end));
        if (head.empty() || tail.empty())
            break;
        pieces.push_back(std::move(head));
        rest = " " + tail;
    }
    pieces.push_back(std::move(rest));
    return pieces;
}

std::string THttpRequestHeaders::BuildGet(const std::string& document, const std::string& hostHeader,
                                          const std::string& cookie) const
{
    std::string text = "GET " + document + " HTTP/1.1\r\n";
    auto add = [&text](const std::string& line) {
        for (const std::string& piece : FoldHeaderLine(line))
            text += piece + "\r\n";
    };
    auto header = [&add](const char* name, const std::string& value) {
        if (!value.empty())
            add(std::string(name) + ": " + value);
    };

    header("Connection", Connection);
    header("Content-Version", ContentVersion);
    header("Content-Encoding", ContentEncoding);
    header("Content-Language", ContentLanguage);
    header("Content-Type", ContentType);
    // Content-Length: a GET has no body.
    header("Cache-control", CacheControl);
    header("Date", Date);
    header("Expires", Expires);
    header("Last-Modified", LastModified);
    header("Pragma", Pragma);
    for (const std::string& custom : CustomHeaders)
        if (!custom.empty())
            add(custom);

    header("Proxy-Connection", ProxyConnection);
    header("Host", hostHeader);
    header("Accept", Accept);
    header("Accept-Charset", AcceptCharset);
    header("Accept-Encoding", AcceptEncoding);
    header("Accept-Language", AcceptLanguage);
    header("From", From);
    header("Referer", Referer);
    header("User-Agent", UserAgent);
    header("If-Modified-Since", IfModifiedSince);
    header("Range", Range);
    header("Authorization", Authorization);
    header("Proxy-Authorization", ProxyAuthorization);
    header("Cookie", cookie);

    text += "\r\n";
    return text;
}
