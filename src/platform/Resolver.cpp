/*
 * Turns a host name into one dotted IPv4 address. "localhost" and IPv4 literals are answered
 * without asking the resolver. Any other name goes to getaddrinfo, limited to IPv4 stream
 * addresses, and every failure is raised as a socket error.
 */
#include "Resolver.h"

#include "SocketError.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <strings.h>
#include <sys/socket.h>

#include <memory>

namespace platform {

std::string ResolveHostIPv4(const std::string& host)
{
    if (strcasecmp(host.c_str(), "localhost") == 0)
        return "127.0.0.1";

    in_addr literal{};
    if (inet_pton(AF_INET, host.c_str(), &literal) == 1)
        return host;

    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* raw = nullptr;
    const int rc = getaddrinfo(host.c_str(), nullptr, &hints, &raw);
    if (rc != 0)
        RaiseSocketError(SocketErrorFromGai(rc));
    // Taking ownership here frees the list on every way out, including the raise after the loop.
    const std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> list(raw, &freeaddrinfo);

    for (const addrinfo* ai = list.get(); ai; ai = ai->ai_next) {
        if (ai->ai_family != AF_INET || !ai->ai_addr)
            continue;
        char text[INET_ADDRSTRLEN] = {};
        const auto* sin = reinterpret_cast<const sockaddr_in*>(ai->ai_addr);
        if (inet_ntop(AF_INET, &sin->sin_addr, text, sizeof text))
            return text;
    }
    RaiseSocketError(WSAHOST_NOT_FOUND);
}

} // namespace platform
