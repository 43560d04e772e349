#pragma once
// Running one hardening item: Main.bat with the item's number through the console runner,
// every output line logged and counted as one progress step on the status line and the
// strip, "执行完成！" when the batch has ended, and the finished look after an item's first run.

#include "config/Face.h"
#include "config/TConfig.h"
#include "layout/WindowLayout.h"

#include <functional>
#include <string>

namespace console {
class TStdIORedirect;
}

namespace hardening {

struct TProgressFigures {
    int Percent;
    int Width;
};

// count of total as a percentage and a strip width, both from the quotient taken in
// extended precision and then truncated (so 53 of 100 shows 52 %). A total of 0 or below
// shows the whole: 100 % and the full strip.
TProgressFigures ProgressFigures(std::int32_t count, std::int32_t total);

class TItemRunner {
public:
    // Directories end in '/'. `otherTaskBusy` tells whether something else that must not run
    // beside an item (the update check waiting on the network) is under way.
    TItemRunner(config::TFace& face, config::TConfig& config, console::TStdIORedirect& dosCom, std::string programDir,
                std::string scriptDir, std::function<bool()> otherTaskBusy = {});

    // The shared click handler of the six item buttons; tag 0 to 5. Returns after the batch
    // has ended. Raises what deployment, the change of directory or the runner raise, with
    // the busy flag cleared.
    void ItemClick(int tag);
    // One progress step: count, status text, strip width, then the pending events.
    void AdvanceProgress();
    // The runner's line and end events.
    void OutputText(const std::string& st);
    void Terminate();
    // The stop button.
    void Stop();

private:
    config::TFace& FFace;
    config::TConfig& FConfig;
    console::TStdIORedirect& FDosCom;
    std::string FProgramDir;
    std::string FScriptDir;
    std::function<bool()> FOtherTaskBusy;
};

} // namespace hardening
