#pragma once
// Small helpers shared by the benchmarks.

#include <cmath>
#include <cstdio>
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

// One row of the table ./scripts/bench prints, as a line of its own among the benchmark's
// other output: "figure", the figure's name, our figure, the peer's (or "-" when the figure
// has no peer), and the goal ("ratio>=1.0": ours / peer at least 1.0; "ours<=120": our
// figure at most 120; "-": none). Never judged here: a benchmark prints, it does not fail.
inline void PrintFigure(const char* name, double ours, double peer, const char* goal)
{
    std::printf("figure\t%s\t%.6g\t", name, ours);
    if (std::isnan(peer))
        std::printf("-");
    else
        std::printf("%.6g", peer);
    std::printf("\t%s\n", goal);
    std::fflush(stdout);
}

inline void PrintFigure(const char* name, double ours, const char* goal)
{
    PrintFigure(name, ours, NAN, goal);
}

} // namespace bench
