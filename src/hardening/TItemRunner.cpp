#include "TItemRunner.h"

#include "config/ScriptDeployment.h"
#include "console/TStdIORedirect.h"
#include "platform/Exceptions.h"
#include "platform/Files.h"

#include <QCoreApplication>

namespace hardening {

using config::TConfig;
using config::TFace;
using config::TRunState;

namespace {
const QString kBusyText = QStringLiteral("正在执行另一个任务，请稍候......");
}

TProgressFigures ProgressFigures(std::int32_t count, std::int32_t total)
{
    // long double is the x87 extended format here: the quotient is rounded to a 64-bit
    // mantissa before it is scaled, which is what makes 53/100 show 52 and 5/7 give 229.
    static_assert(sizeof(long double) >= 10, "extended precision needed");
    const long double quotient = total > 0 ? static_cast<long double>(count) / static_cast<long double>(total) : 1.0L;
    return {static_cast<int>(quotient * 100.0L), static_cast<int>(quotient * static_cast<long double>(layout::ProgressStripWidth))};
}

TItemRunner::TItemRunner(TFace& face, TConfig& config, console::TStdIORedirect& dosCom, std::string programDir,
                         std::string scriptDir, std::function<bool()> otherTaskBusy)
    : FFace(face), FConfig(config), FDosCom(dosCom), FProgramDir(std::move(programDir)),
      FScriptDir(std::move(scriptDir)), FOtherTaskBusy(std::move(otherTaskBusy))
{
}

void TItemRunner::ItemClick(int tag)
{
    TRunState& state = FConfig.RunState();
    if (state.Busy != 0 || (FOtherTaskBusy && FOtherTaskBusy())) {
        FFace.SetStatusText(kBusyText);
        return;
    }
    state.Busy = -1;
    try {
        if (FScriptDir.empty())
            throw platform::Exception("The system directory is not known; no item can run.");
        if (!config::DeployIfMissing(FFace, FProgramDir, FScriptDir)) {
            state.Busy = 0;
            return;
        }
        FFace.ShowProgressStrip();
        state.ProgressTotal = state.ItemStepCounts[tag];
        state.ProgressCount = 0;
        AdvanceProgress();

        platform::ChDir(FScriptDir);
        const std::string commandLine = FScriptDir + config::ScriptFiles::Batch + " " + std::to_string(tag + 1) + "%";
        FDosCom.Run(std::string(), commandLine, std::string());

        // The exit code is not looked at: a failed or stopped batch still counts as a run.
        if (state.ItemDoneFlags[tag] == 0) {
            FFace.SwapItemBitmaps(tag);
            state.ItemDoneFlags[tag] = 1;
            // Recorded at once, so a process that is killed later loses nothing. A file that
            // cannot be written now is reported when the configuration is saved at the end.
            try {
                FConfig.SaveDoneFlags();
            } catch (const platform::Exception&) {
            }
        }
        state.Busy = 0;
    } catch (...) {
        state.Busy = 0;
        throw;
    }
}

void TItemRunner::AdvanceProgress()
{
    TRunState& state = FConfig.RunState();
    state.ProgressCount += 1;
    if (state.ProgressCount > state.ProgressTotal)
        state.ProgressCount = state.ProgressTotal;
    const TProgressFigures figures = ProgressFigures(state.ProgressCount, state.ProgressTotal);
    FFace.SetStatusText(QStringLiteral("正在执行，进度%1％......").arg(figures.Percent));
    FFace.SetProgressWidth(figures.Width);
    QCoreApplication::processEvents();
}

void TItemRunner::OutputText(const std::string& st)
{
    FFace.AppendLog(st);
    AdvanceProgress();
}

void TItemRunner::Terminate() { FFace.SetStatusText(FFace.StatusText() + QStringLiteral("执行完成！")); }

void TItemRunner::Stop() { FDosCom.Stop(); }

} // namespace hardening
