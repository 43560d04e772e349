#pragma once
// Host-name lookup for outgoing connections: one IPv4 address per name.

#include <string>

namespace platform {

// "LOCALHOST" in any letter case gives "127.0.0.1"; a literal IPv4 address is
// returned as it stands; any other name gives the first IPv4 address the system
// resolver returns. Raises ESocketError (11001 "Host not found." ...) on failure.
// Blocks for as long as the resolver takes; no time limit.
std::string ResolveHostIPv4(const std::string& host);

} // namespace platform
