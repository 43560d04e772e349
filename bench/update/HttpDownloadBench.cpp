// Downloads one 256 MB file from a loopback nginx with `curl -o /dev/null` and with
// THttpClient, alternating, and prints the best throughput of each and the ratio.
// THttpClient runs as the main window sets it up (anti-freeze, 10000 ms limits) on a
// new connection, with its own defaults (plain connect), on a kept connection, and on a
// kept connection into a buffer whose pages are already in place.
// Usage: bench_http_download [runs] [megabytes]

#include "BenchSupport.h"
#include "TNginxServer.h"

#include "update/TAntiFreeze.h"
#include "update/THttpClient.h"

#include "platform/UniqueFd.h"

#include <QCoreApplication>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using update::TAntiFreeze;
using update::THttpClient;

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

double TimeCurl(const std::string& url)
{
    std::vector<std::string> args = {"curl", "-s", "-f", "-o", "/dev/null", url};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const auto start = Clock::now();
    pid_t pid = -1;
    if (posix_spawnp(&pid, "curl", nullptr, nullptr, argv.data(), environ) != 0) {
        std::fprintf(stderr, "curl cannot be started\n");
        std::exit(2);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    const double elapsed = Seconds(Clock::now() - start);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "curl failed\n");
        std::exit(2);
    }
    return elapsed;
}

// Into body, emptied first; its room (and pages) stay as the caller left them.
double TimeClient(THttpClient& client, const std::string& url, std::size_t expected, std::string& body,
                  int limits = 10000)
{
    client.ConnectTimeout = limits;
    client.ReadTimeout = limits;
    body.clear();
    const auto start = Clock::now();
    client.Get(url, body);
    const double elapsed = Seconds(Clock::now() - start);
    if (body.size() != expected) {
        std::fprintf(stderr, "short body: %zu of %zu bytes\n", body.size(), expected);
        std::exit(2);
    }
    return elapsed;
}

// A new, empty buffer for each download, as the update check uses.
std::string& Fresh()
{
    static std::string body;
    body = std::string();
    return body;
}

} // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    const std::size_t megabytes = argc > 2 ? static_cast<std::size_t>(std::max(1, std::atoi(argv[2]))) : 256;
    const std::size_t size = megabytes * 1024 * 1024;
    QCoreApplication app(argc, argv);

    try {
        TNginxServer nginx;
        nginx.WriteFile("big.bin", "");
        {
            // Random-looking content, written once; nginx serves it from the page cache.
            const std::string path = nginx.Root() + "/big.bin";
            const platform::UniqueFd file(::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC));
            const int fd = file.Get();
            std::string block(1 << 20, '\0');
            unsigned x = 12345;
            for (char& c : block)
                c = static_cast<char>((x = x * 1103515245u + 12345u) >> 24);
            for (std::size_t i = 0; i < megabytes; ++i)
                if (::write(fd, block.data(), block.size()) != static_cast<ssize_t>(block.size()))
                    return 2;
        }
        const std::string url = nginx.Url("/big.bin");

        TAntiFreeze antiFreeze;
        // Warm up the page cache and both programs.
        TimeCurl(url);
        {
            THttpClient warm(&antiFreeze);
            TimeClient(warm, url, size, Fresh());
        }

        double bestCurl = 1e9, bestFresh = 1e9, bestDirect = 1e9, bestKept = 1e9, bestReused = 1e9;
        std::string warmBody(size, '\0'); // a buffer whose pages are already in place
        THttpClient kept(&antiFreeze);
        TimeClient(kept, url, size, Fresh()); // opens the connection the kept runs reuse
        for (int i = 0; i < runs; ++i) {
            bestCurl = std::min(bestCurl, TimeCurl(url));
            THttpClient fresh(&antiFreeze); // a new connection, as each update check makes
            bestFresh = std::min(bestFresh, TimeClient(fresh, url, size, Fresh()));
            THttpClient direct; // component defaults: no anti-freeze, no limits, a plain connect
            bestDirect = std::min(bestDirect, TimeClient(direct, url, size, Fresh(), 0));
            bestKept = std::min(bestKept, TimeClient(kept, url, size, Fresh()));
            bestReused = std::min(bestReused, TimeClient(kept, url, size, warmBody));
        }

        const double mb = static_cast<double>(size) / (1024.0 * 1024.0);
        std::printf("file: %zu MB from nginx on 127.0.0.1, best of %d runs\n", megabytes, runs);
        std::printf("curl -o /dev/null              : %8.1f MB/s (%.3f s)\n", mb / bestCurl, bestCurl);
        std::printf("THttpClient, new connection    : %8.1f MB/s (%.3f s), ratio to curl %.2f\n", mb / bestFresh,
                    bestFresh, bestCurl / bestFresh);
        std::printf("THttpClient, new, plain connect: %8.1f MB/s (%.3f s), ratio to curl %.2f\n", mb / bestDirect,
                    bestDirect, bestCurl / bestDirect);
        std::printf("THttpClient, kept connection   : %8.1f MB/s (%.3f s), ratio to curl %.2f\n", mb / bestKept,
                    bestKept, bestCurl / bestKept);
        std::printf("THttpClient, kept, warm buffer : %8.1f MB/s (%.3f s), ratio to curl %.2f\n", mb / bestReused,
                    bestReused, bestCurl / bestReused);
        std::printf("(a new connection: the connect on its helper thread, with the window served once, as the update check does)\n");
        const std::string name = "HTTP " + std::to_string(megabytes) + " MB from loopback nginx, new connection (MB/s, vs curl)";
        bench::PrintFigure(name.c_str(), mb / bestFresh, mb / bestCurl, "ratio>=1.0");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench failed: %s\n", e.what());
        return 1;
    }
    return 0;
}
