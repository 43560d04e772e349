#include "LocalAddresses.h"

#include "Errors.h"

#include <arpa/inet.h>
#include <cerrno>
#include <climits>
#include <memory>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {

std::vector<std::string> HostAddressList(const std::string& hostName)
{
    addrinfo hints {};
    hints.ai_family = AF_INET;
    // One socket type only, so each address comes once per time the lookup names it.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* raw = nullptr;
    const int rc = ::getaddrinfo(hostName.c_str(), nullptr, &hints, &raw);
    if (rc != 0) {
        SetLastError(SocketErrorFromGai(rc));
        return {};
    }
    const std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> owner(raw, &::freeaddrinfo);

    std::vector<std::string> addresses;
    for (const addrinfo* ai = raw; ai != nullptr; ai = ai->ai_next) {
        if (ai->ai_family != AF_INET || ai->ai_addr == nullptr)
            continue;
        char text[INET_ADDRSTRLEN] = {};
        const auto* in = reinterpret_cast<const sockaddr_in*>(ai->ai_addr);
        if (::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text) != nullptr)
            addresses.emplace_back(text);
    }
    SetLastError(ERROR_SUCCESS);
    return addresses;
}

std::vector<std::string> LocalAddressList()
{
    char name[HOST_NAME_MAX + 1] = {};
    if (::gethostname(name, sizeof name - 1) != 0) {
        SetLastError(SocketErrorFromErrno(errno));
        return {};
    }
    return HostAddressList(name);
}

} // namespace platform
