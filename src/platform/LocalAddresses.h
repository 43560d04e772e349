#pragma once
// The addresses of this computer as its own host name resolves them.

#include <string>
#include <vector>

namespace platform {

// The IPv4 addresses, dotted decimal, to which `hostName` resolves, in the order the lookup
// returns them. Empty, with the last error set to the socket error, when the lookup fails.
std::vector<std::string> HostAddressList(const std::string& hostName);

// HostAddressList of the computer's own host name (gethostname). Built anew on each call.
std::vector<std::string> LocalAddressList();

} // namespace platform
