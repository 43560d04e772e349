// DecodeFile throughput beside cp of the same file, in the same run and directory.
// Both read the packed file from the page cache and write a new file; neither syncs.

#include "BenchSupport.h"
#include "config/ScriptDeployment.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

using config::DecodeFile;

namespace {

double Seconds(const std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// Runs body the given number of times and returns the durations sorted ascending, so index 0 is
// the best round and index size/2 the median: with 7 rounds, index 3.
template <class F>
std::vector<double> Time(int rounds, F&& body)
{
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        const auto start = std::chrono::steady_clock::now();
        body();
        times.push_back(Seconds(std::chrono::steady_clock::now() - start));
    }
    std::sort(times.begin(), times.end());
    return times;
}

} // namespace

int main(int argc, char** argv)
{
    // Size in MiB from the first argument (default 64); 64 gives 67,108,864 bytes, filled below as
    // 8,388,608 eight-byte words.
    const std::size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 64;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 7;
    const std::size_t size = megabytes * 1024 * 1024;

    std::string pattern = (std::filesystem::temp_directory_path() / "xh-bench-XXXXXX").string();
    // mkdtemp replaces the trailing XXXXXX in place, so pattern then holds the created directory's
    // path.
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string dir = pattern + "/";
    const std::string packed = dir + "System.dll";
    {
        // A fixed seed gives the same pseudo-random content in every run.
        std::mt19937_64 random(35);
        std::vector<std::uint64_t> data(size / 8);
        for (auto& word : data)
            word = random();
        std::ofstream out(packed, std::ios::binary);
        out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(size));
    }
    const std::string cp = "cp " + packed + " " + dir + "copy.bin";

    // One untimed round each, so both start from a warm cache and an existing destination.
    DecodeFile(packed, dir + "Main.bat");
    if (std::system(cp.c_str()) != 0) {
        std::fprintf(stderr, "cp failed\n");
        return 1;
    }
    // Each timed round writes Main.bat again over the file the untimed round left.
    const auto decode = Time(rounds, [&] { DecodeFile(packed, dir + "Main.bat"); });
    const auto copy = Time(rounds, [&] { (void)std::system(cp.c_str()); });

    const double mb = static_cast<double>(size) / (1024.0 * 1024.0);
    const double decodeMedian = decode[decode.size() / 2], copyMedian = copy[copy.size() / 2];
    std::printf("file: %.0f MB in %s, %d rounds each (median, best)\n", mb, dir.c_str(), rounds);
    std::printf("DecodeFile: %8.1f MB/s  %8.1f MB/s\n", mb / decodeMedian, mb / decode.front());
    std::printf("cp:         %8.1f MB/s  %8.1f MB/s\n", mb / copyMedian, mb / copy.front());
    // Both sides move the same mb, so the ratio of median times, cp over DecodeFile, equals
    // DecodeFile's throughput over cp's.
    std::printf("DecodeFile / cp (median throughput): %.2f\n", copyMedian / decodeMedian);
    bench::PrintFigure("DecodeFile of a 64 MB packed file (MB/s, vs cp)", mb / decodeMedian, mb / copyMedian, "-");

    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing at exit.
    std::filesystem::remove_all(dir, ec);
    return 0;
}
