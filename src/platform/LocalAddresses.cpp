/*
 * Resolves a host name with the reentrant gethostbyname_r and turns the IPv4 results into dotted
 * text, mapping resolver failures to socket error codes in the last error.
 */
#include "LocalAddresses.h"

#include "Errors.h"

#include <arpa/inet.h>
#include <cerrno>
#include <climits>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {

std::vector<std::string> HostAddressList(const std::string& hostName)
{
    // gethostbyname keeps the order the lookup gives (getaddrinfo would sort the addresses
    // by its own preferences), and the first of them is the one the window shows.
    if (hostName.empty()) {
        SetLastError(WSAHOST_NOT_FOUND);
        return {};
    }
    hostent entry {};
    hostent* result = nullptr;
    int lookupError = 0;
    std::vector<char> buffer(1024);
    for (;;) {
        const int rc = ::gethostbyname_r(hostName.c_str(), &entry, buffer.data(), buffer.size(), &result, &lookupError);
        // ERANGE means the buffer was too small: it doubles from 1024 up to 1 MiB, after which the
        // failure falls through to the error mapping below.
        if (rc == ERANGE && buffer.size() < (1u << 20)) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        break;
    }
    if (result == nullptr) {
        SetLastError(lookupError == TRY_AGAIN ? WSATRY_AGAIN
                     : lookupError == NO_RECOVERY ? WSANO_RECOVERY
                     : lookupError == NO_DATA    ? WSANO_DATA
                                                 : WSAHOST_NOT_FOUND);
        return {};
    }

    std::vector<std::string> addresses;
    // Other address families or lengths give an empty list that still reports success.
    if (entry.h_addrtype == AF_INET && entry.h_length == sizeof(in_addr)) {
        for (char** address = entry.h_addr_list; *address != nullptr; ++address) {
            char text[INET_ADDRSTRLEN] = {};
            if (::inet_ntop(AF_INET, *address, text, sizeof text) != nullptr)
                addresses.emplace_back(text);
        }
    }
    SetLastError(ERROR_SUCCESS);
    return addresses;
}

std::vector<std::string> LocalAddressList()
{
    char name[HOST_NAME_MAX + 1] = {};
    // The buffer is zeroed and one byte is held back, so a name cut at the limit still ends with a
    // NUL.
    if (::gethostname(name, sizeof name - 1) != 0) {
        SetLastError(SocketErrorFromErrno(errno));
        return {};
    }
    return HostAddressList(name);
}

} // namespace platform
