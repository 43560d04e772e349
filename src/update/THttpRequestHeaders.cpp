/*
 * Builds the text of a GET request: the request line, each non-empty header as "Name: value" in a
 * fixed order with the cookie last, and a closing empty line. BuildGet passes every header line,
 * custom ones included, through FoldHeaderLine. FoldHeaderLine cuts a line longer than the limit
 * at a space, tab or comma, and each continuation piece begins with one space.
 */
#include "THttpRequestHeaders.h"

#include <string_view>

namespace update {

namespace {

bool IsBreak(char c) { return c == ' ' || c == '\t'; }
bool IsBreakOrComma(char c) { return IsBreak(c) || c == ','; }

std::string_view TrimRight(std::string_view s)
{
    while (!s.empty() && IsBreak(s.back()))
        s.remove_suffix(1);
    return s;
}

std::string_view TrimLeft(std::string_view s)
{
    while (!s.empty() && IsBreak(s.front()))
        s.remove_prefix(1);
    return s;
}

} // namespace

std::vector<std::string> FoldHeaderLine(const std::string& line, std::size_t maxLength)
{
    // Each piece is looked at and copied once: a header of a megabyte costs a megabyte's
    // work, not a copy of the rest for every piece cut off.
    std::vector<std::string> pieces;
    std::string_view rest = TrimRight(line);
    std::size_t lead = 0; // 1 on continuation pieces: the space they begin with
    // Reads the current piece as if its lead space were part of it, so indices are counted against
    // maxLength with that space included.
    auto at = [&](std::size_t i) { return i < lead ? ' ' : rest[i - lead]; };
    auto piece = [&](std::string_view text) {
        std::string out(lead, ' ');
        out.append(text);
        return out;
    };
    while (lead + rest.size() > maxLength) {
        const std::size_t size = lead + rest.size();
        // The last break that keeps this piece within the limit; failing that, the
        // first one after it. A comma stays with the text before it.
        std::size_t cut = std::string::npos;
        // A comma stays on the piece, so with maxLength 78 a comma at index 78 would make a
        // 79-character piece and is passed over, while a space at 78 gives exactly 78.
        for (std::size_t i = maxLength; i > 0; --i) {
            const char c = at(i);
            if (IsBreakOrComma(c) && (c == ',' ? i + 1 : i) <= maxLength) {
                cut = i;
                break;
            }
        }
        if (cut == std::string::npos) {
            // Only when nothing fits is a later break taken, which leaves this piece longer than
            // the limit.
            for (std::size_t i = maxLength; i < size; ++i)
                if (IsBreakOrComma(at(i))) {
                    cut = i;
                    break;
                }
        }
        if (cut == std::string::npos)
            break;
        const std::size_t end = at(cut) == ',' ? cut + 1 : cut;
        // A cut on the lead space itself would put none of rest into the piece.
        if (end <= lead)
            break;
        const std::string_view head = TrimRight(rest.substr(0, end - lead));
        const std::string_view tail = TrimLeft(rest.substr(end - lead));
        // For "a,b," cut at the final comma, the tail is empty; rather than send an empty
        // continuation, the rest goes out whole.
        if (head.empty() || tail.empty())
            break;
        pieces.push_back(piece(head));
        rest = tail;
        lead = 1;
    }
    pieces.push_back(piece(rest));
    return pieces;
}

std::string THttpRequestHeaders::BuildGet(const std::string& document, const std::string& hostHeader,
                                          const std::string& cookie) const
{
    std::string text = "GET " + document + " HTTP/1.1\r\n";
    // Folds at the default of 78 characters.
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
    // Custom lines go out as given, between the general and the request headers.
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
    // As with every header, the Cookie line is left out when the cookie is empty.
    header("Cookie", cookie);

    text += "\r\n";
    return text;
}

} // namespace update
