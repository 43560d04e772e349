#pragma once
// Where the main window gets the machine's facts from. The program uses the real ones;
// tests hand in their own directories so that nothing touches the system directory.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace app {

struct TMainEnvironment {
    // The executable's directory with its trailing '/'.
    std::function<std::string()> ProgramDirectory;
    // The system directory as the system reports it (no trailing '/'); empty on failure,
    // with the thread's last error set.
    std::function<std::string()> SystemDirectory;
    // The IPv4 addresses the computer's own host name resolves to, in lookup order.
    std::function<std::vector<std::string>()> LocalAddresses;
    // Ends every process of each image name, from one walk of the process list; for each name
    // the result of its last termination (> 0: ended).
    std::function<std::vector<std::int32_t>(const std::vector<std::string>&)> KillProcessesByName;
    // Ends what is left of the batch runs of a program that no longer runs.
    std::function<void()> EndLeftoverRuns;

    static TMainEnvironment System();
    // Facts given as they are, and no process ever ended at start-up: for tests and
    // benchmarks, which must not touch the real system directory or other people's processes.
    static TMainEnvironment Fixed(std::string programDirectory, std::string systemDirectory,
                                  std::vector<std::string> localAddresses = {});
};

} // namespace app
