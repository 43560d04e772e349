#pragma once
// The header values a GET may carry, and the request text built from them.

#include <string>
#include <vector>

namespace update {

struct THttpRequestHeaders {
    // Entity and general headers; none of them is set for the update downloads.
    std::string Connection;
    std::string ContentVersion;
    std::string ContentEncoding;
    std::string ContentLanguage;
    std::string ContentType;
    std::string CacheControl;
    std::string Date;
    std::string Expires;
    std::string LastModified;
    std::string Pragma;
    std::vector<std::string> CustomHeaders; // whole "Name: value" lines

    // Request headers. Host comes from the URL.
    std::string ProxyConnection;
    std::string Accept = "text/html, */*";
    std::string AcceptCharset;
    std::string AcceptEncoding;
    std::string AcceptLanguage;
    std::string From;
    std::string Referer;
    std::string UserAgent = "Mozilla/3.0 (compatible; Xiuheng Library)";
    std::string IfModifiedSince;
    std::string Range;
    std::string Authorization;
    std::string ProxyAuthorization;

    // The whole GET request: request line, the non-empty headers in their fixed order
    // (Cookie last), long lines folded, every line ended by CR LF, and the empty line.
    // hostHeader is the URL's host, with ":port" unless the port is 80.
    std::string BuildGet(const std::string& document, const std::string& hostHeader,
                         const std::string& cookie) const;
};

// Folds one header line longer than 78 characters at spaces, tabs or commas into a
// first line and continuation lines that begin with one space. Lines that fit, or
// that offer no place to break, come back whole.
std::vector<std::string> FoldHeaderLine(const std::string& line, std::size_t maxLength = 78);

} // namespace update
