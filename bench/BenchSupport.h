#pragma once
// Small helpers shared by the benchmarks.

#include <fstream>
#include <string>

namespace bench {

// The memory the process holds resident now (VmRSS), in KiB.
inline long ResidentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            long kib = 0;
            status >> kib;
            return kib;
        }
        status.ignore(1 << 16, '\n');
    }
    return 0;
}

} // namespace bench
