// Start-up of the tool beside a bare Qt window of the same title and size with one line of
// Chinese text: each program is started in turn, a number of times, and reports when its
// first frame was on screen and how much memory it then held. Prints the medians and the
// ratios ours / bare window. Runs on the offscreen platform unless QT_QPA_PLATFORM says
// otherwise. Never fails on time.
//
//   build/bench/startup/bench_startup [rounds]

#include "BenchSupport.h"
#include "FirstFrame.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

struct TStart {
    double MainMs = 0;  // main to the first frame
    double SpawnMs = 0; // process start (before exec) to the first frame
    double RssKiB = 0;
};

TStart Measure(std::vector<std::string> args)
{
    const char* program = args.front().c_str();
    int out[2];
    if (::pipe(out) != 0)
        std::exit(2);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    const long long spawnNs = startupbench::MonotonicNs();
    pid_t pid = -1;
    if (posix_spawn(&pid, program, &actions, nullptr, argv.data(), environ) != 0) {
        std::fprintf(stderr, "%s cannot be started\n", program);
        std::exit(2);
    }
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    std::string text;
    char buffer[256];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
    ::close(out[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    long long mainNs = 0, frameNs = 0;
    long rss = 0;
    if (std::sscanf(text.c_str(), "%lld %lld %ld", &mainNs, &frameNs, &rss) != 3) {
        std::fprintf(stderr, "%s reported nothing (status %d)\n", program, status);
        std::exit(2);
    }
    return {(frameNs - mainNs) / 1e6, (frameNs - spawnNs) / 1e6, static_cast<double>(rss)};
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// A folder of our own under the temporary directory, removed with what it holds.
class TFolder {
public:
    TFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "xh-bench-startup-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            std::exit(2);
        FPath = pattern;
    }
    ~TFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(FPath, ignored);
    }
    const std::string& Path() const { return FPath; }

private:
    std::string FPath;
};

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 40;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // The program directory as ./scripts/run lays it out, and a folder that stands in for the
    // system directory, where start-up unpacks the scripts.
    TFolder program, system, runtime;
    for (const char* name : {"System.dll", "OutPut.dll"})
        std::filesystem::copy_file(std::string(XH_BENCH_PUBLICATION "/") + name, program.Path() + "/" + name);
    std::filesystem::copy_file(XH_BENCH_CONFIG, program.Path() + "/system.ini");
    ::setenv("XDG_RUNTIME_DIR", runtime.Path().c_str(), 0);
    const std::vector<std::string> anchorCommand{XH_BENCH_ANCHOR};
    const std::vector<std::string> oursCommand{XH_BENCH_OURS, program.Path(), system.Path()};

    Measure(anchorCommand); // warm-up: libraries and fonts into the page cache
    Measure(oursCommand);
    std::vector<double> oursMain, oursSpawn, oursRss, anchorMain, anchorSpawn, anchorRss;
    for (int i = 0; i < rounds; ++i) {
        const TStart anchor = Measure(anchorCommand);
        const TStart ours = Measure(oursCommand);
        anchorMain.push_back(anchor.MainMs);
        anchorSpawn.push_back(anchor.SpawnMs);
        anchorRss.push_back(anchor.RssKiB);
        oursMain.push_back(ours.MainMs);
        oursSpawn.push_back(ours.SpawnMs);
        oursRss.push_back(ours.RssKiB);
    }
    std::printf("start-up on the %s platform, median of %d starts each\n", std::getenv("QT_QPA_PLATFORM"), rounds);
    std::printf("                          ours      bare window   ratio\n");
    std::printf("main to first frame  %9.1f ms  %9.1f ms   %5.2f\n", Median(oursMain), Median(anchorMain),
                Median(oursMain) / Median(anchorMain));
    std::printf("start to first frame %9.1f ms  %9.1f ms   %5.2f\n", Median(oursSpawn), Median(anchorSpawn),
                Median(oursSpawn) / Median(anchorSpawn));
    std::printf("resident after start %9.0f KiB %9.0f KiB  %5.2f\n", Median(oursRss), Median(anchorRss),
                Median(oursRss) / Median(anchorRss));
    bench::PrintFigure("start-up, main to first frame (ms, vs bare Qt window)", Median(oursMain), Median(anchorMain), "ratio<=1.10");
    bench::PrintFigure("start-up, process start to first frame (ms, vs bare Qt window)", Median(oursSpawn), Median(anchorSpawn), "-");
    bench::PrintFigure("resident memory after start-up (KiB, vs bare Qt window)", Median(oursRss), Median(anchorRss), "ratio<=1.10");
    return 0;
}
