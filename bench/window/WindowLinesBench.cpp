// A batch that writes 200,000 lines of 42 bytes, run through the real main window (offscreen platform)
// and through a bare console runner with a counting handler, in the same process. Prints
// lines per second for both, their ratio, and the memory the process holds per logged line.
//
//   QT_QPA_PLATFORM=offscreen build/bench/window/bench_window_lines [lines]

#include "BenchSupport.h"
#include "TFrmMain.h"
#include "console/TStdIORedirect.h"
#include "config/TConfig.h"
#include "widgets/TBmpButton.h"
#include "widgets/TSkinMemo.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <string>


using widgets::TBmpButton;
using widgets::TSkinMemo;

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const long lines = argc > 1 ? std::atol(argv[1]) : 200000;

    QTemporaryDir program, scripts;
    {
        QFile batch(scripts.filePath("Main.bat"));
        batch.open(QIODevice::WriteOnly);
        batch.write(QByteArray("awk 'BEGIN { for (i = 1; i <= ") + QByteArray::number(qlonglong(lines)) +
                    " ; i++) printf \"measure %06d of the hardening item check\\r\\n\", i }'\n");
        QFile ini(program.filePath("system.ini"));
        ini.open(QIODevice::WriteOnly);
        ini.write("[Config]\r\nSteps=" + QByteArray::number(qlonglong(lines)) + ",1,1,1,1,1\r\n");
    }
    const std::string programDir = program.path().toStdString() + "/";
    const std::string scriptDir = scripts.path().toStdString();
    const std::string commandLine = scriptDir + "/Main.bat 1%";

    // The bare runner: the same batch, lines only counted.
    double bareRate = 0;
    {
        console::TStdIORedirect runner;
        long counted = 0;
        runner.OnOutputText = [&](QObject*, const std::string&) { ++counted; };
        QElapsedTimer clock;
        clock.start();
        runner.Run("", commandLine, "");
        while (counted < lines)
            QCoreApplication::processEvents();
        bareRate = counted / (clock.nsecsElapsed() / 1e9);
    }

    // The real window: log, status line, strip and event processing per line.
    app::TFrmMain form(app::TMainEnvironment::Fixed(programDir, scriptDir));
    form.LoadConfig();
    // The window keeps its controls to itself; they are found by their form names.
    auto* item = form.findChild<TBmpButton*>(QStringLiteral("BtnLeft1"));
    auto* log = form.findChild<TSkinMemo*>(QStringLiteral("MmoLog"));
    if (item == nullptr || log == nullptr) {
        std::fputs("bench_window_lines: the window has no BtnLeft1 or no MmoLog\n", stderr);
        return 1;
    }
    form.show();
    QCoreApplication::processEvents();
    const long before = bench::ResidentKiB();
    QElapsedTimer clock;
    clock.start();
    emit item->Click();
    while (log->LineCount() < std::size_t(lines))
        QCoreApplication::processEvents();
    const double windowRate = lines / (clock.nsecsElapsed() / 1e9);
    const long after = bench::ResidentKiB();

    std::printf("lines:                 %ld\n", lines);
    std::printf("window (offscreen):    %.0f lines/s\n", windowRate);
    std::printf("bare runner:           %.0f lines/s\n", bareRate);
    std::printf("window / runner:       %.3f\n", windowRate / bareRate);
    const double perLine = (after - before) * 1024.0 / lines;
    std::printf("memory held per line:  %.1f bytes (resident %ld KiB before, %ld KiB after)\n", perLine, before, after);
    bench::PrintFigure("item lines through the real window, offscreen (lines/s)", windowRate, "ours>=150000");
    bench::PrintFigure("memory held per logged 42-byte line (B)", perLine, "ours<=120");
    return 0;
}
