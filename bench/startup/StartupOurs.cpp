// Our start-up as main() makes it, up to the first frame: the main window with its
// process-list walks, address lookup, configuration and script unpacking (the about box is
// made when first shown).
// The program directory and the system directory are given (bench_startup makes them: the
// sample publication's packed scripts and configuration, and an empty folder in place of
// the system directory, which is never touched); the walks of the process list are made as
// at start-up, but end nothing (other people's processes are not ours to end).
//
//   bench_startup_ours PROGRAM-DIR SYSTEM-DIR

#include "FirstFrame.h"

#include "TFrmMain.h"
#include "console/OwnerMark.h"
#include "hardening/LeftoverCleanup.h"
#include "platform/ProcessHandle.h"
#include "platform/LocalAddresses.h"
#include "widgets/SkinFont.h"

#include <QApplication>

using hardening::TToolHelpBinding;

namespace {

// No image has this name, so the walk ends nothing.
const std::string NoSuchImage = "xh-bench: no process has this name";

// The walks of EndLeftoverRuns (two when nothing is left), each reading every process's
// owner mark and opening the marked ones, without ending anything.
void WalkForLeftovers()
{
    using namespace platform::kernel32;
    for (int walk = 0; walk < 2; ++walk) {
        for (const pid_t pid : ProcessIds()) {
            if (!console::ProcessOwnerMark(pid))
                continue;
            TUniqueHandle process(OpenProcess(PROCESS_TERMINATE, false, static_cast<platform::DWORD>(pid)));
            if (const auto mark = process ? console::ProcessOwnerMark(pid) : std::nullopt)
                (void)console::OwnerRunning(*mark);
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    const long long mainNs = startupbench::MonotonicNs();
    if (argc < 3)
        return 2; // the program directory and the system directory, made by bench_startup

    widgets::StartFontSetUp();
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    app::TMainEnvironment environment = app::TMainEnvironment::Fixed(std::string(argv[1]) + "/", argv[2]);
    environment.LocalAddresses = [] { return platform::LocalAddressList(); };
    environment.KillProcessesByName = [](const std::vector<std::string>& names) {
        return hardening::KillProcessesByName(std::vector<std::string>(names.size(), NoSuchImage));
    };
    environment.EndLeftoverRuns = WalkForLeftovers;

    auto* FrmMain = new app::TFrmMain(environment);
    FrmMain->LoadConfig();
    startupbench::TFirstFrame frame(FrmMain, mainNs);
    FrmMain->ShowCentred();
    const int result = QApplication::exec();
    delete FrmMain;
    return result;
}
