#include "THttpUrl.h"

#include "platform/AsciiText.h"

#include "platform/Exceptions.h"

#include <algorithm>
#include <cctype>

namespace update {

namespace {

using platform::ascii::Lower;

std::uint16_t PortFromText(const std::string& text)
{
    const bool digits = !text.empty() && text.size() <= 5
        && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
    const long value = digits ? std::stol(text) : 0;
    if (value < 1 || value > 65535)
        throw platform::EConvertError("'" + text + "' is not a valid port number");
    return static_cast<std::uint16_t>(value);
}

} // namespace

THttpUrl THttpUrl::Parse(const std::string& url)
{
    THttpUrl result;
    // The fragment never leaves this side.
    std::string rest = url.substr(0, url.find('#'));

    if (const auto sep = rest.find("://"); sep != std::string::npos) {
        result.Protocol = Lower(rest.substr(0, sep));
        rest.erase(0, sep + 3);
    }
    if (result.Protocol.empty())
        result.Protocol = "http";

    const auto slash = rest.find('/');
    std::string authority = rest.substr(0, slash);
    result.Document = slash == std::string::npos ? "/" : rest.substr(slash);

    if (const auto at = authority.rfind('@'); at != std::string::npos) {
        const std::string credentials = authority.substr(0, at);
        authority.erase(0, at + 1);
        const auto colon = credentials.find(':');
        result.Username = credentials.substr(0, colon);
        if (colon != std::string::npos)
            result.Password = credentials.substr(colon + 1);
    }

    const auto colon = authority.rfind(':');
    result.Host = authority.substr(0, colon);
    if (colon != std::string::npos)
        result.Port = authority.substr(colon + 1);
    if (result.Port.empty())
        result.Port = result.Protocol == "https" ? "443" : "80";
    result.PortNumber = PortFromText(result.Port);
    return result;
}

} // namespace update
