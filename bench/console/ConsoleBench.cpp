// One million 40-byte CR LF lines from the same child, read (1) through TStdIORedirect::Run
// into a handler that counts them and (2) by a QProcess reader that cuts the same lines,
// alternately, in the same run, after one warm-up round each. Then the cost of one Run of a child that exits at once.
// Prints figures; never fails on time.

#include "BenchSupport.h"
#include "console/TStdIORedirect.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

const std::string Child = XH_BENCH_CHILD;
constexpr long LineCount = 1000000;
constexpr int Rounds = 5;

// One component for every round, as the main window keeps one for its whole life.
double RunnerSeconds(console::TStdIORedirect& redirect)
{
    long count = 0;
    redirect.OnOutputText = [&](QObject*, const std::string& st) {
        if (st.size() == 38)
            ++count;
    };
    QElapsedTimer timer;
    timer.start();
    redirect.Run("", Child + " " + std::to_string(LineCount), "");
    while (count < LineCount) // the reader's last hand-overs may follow the child's end
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    return timer.nsecsElapsed() / 1e9;
}

double QProcessSeconds()
{
    QProcess process;
    long count = 0;
    QObject::connect(&process, &QProcess::readyReadStandardOutput, [&] {
        while (process.canReadLine()) {
            QByteArray line = process.readLine();
            if (line.endsWith("\r\n"))
                line.chop(2);
            if (line.size() == 38)
                ++count;
        }
    });
    QElapsedTimer timer;
    timer.start();
    process.start(QString::fromStdString(Child), {QString::number(LineCount)});
    while (count < LineCount || process.state() != QProcess::NotRunning)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    return timer.nsecsElapsed() / 1e9;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);

    console::TStdIORedirect runner;
    RunnerSeconds(runner); // warm-up rounds, not counted
    QProcessSeconds();
    std::vector<double> ours, fresh, peer;
    for (int i = 0; i < Rounds; ++i) {
        ours.push_back(RunnerSeconds(runner));
        peer.push_back(QProcessSeconds());
        console::TStdIORedirect newRunner;
        fresh.push_back(RunnerSeconds(newRunner));
    }
    const double oursRate = LineCount / Median(ours);
    const double peerRate = LineCount / Median(peer);
    std::printf("lines: %ld x 40 bytes, median of %d rounds\n", LineCount, Rounds);
    std::printf("TStdIORedirect::Run   %12.0f lines/s  (%.3f s)\n", oursRate, Median(ours));
    std::printf("QProcess reader       %12.0f lines/s  (%.3f s)\n", peerRate, Median(peer));
    std::printf("ratio ours/QProcess   %12.2f\n", oursRate / peerRate);
    // A component's first run also pays for growing its stream and line list from nothing.
    const double freshRate = LineCount / Median(fresh);
    std::printf("first Run of a new one %11.0f lines/s  (%.3f s), ratio %.2f\n", freshRate, Median(fresh), freshRate / peerRate);

    constexpr int Starts = 200;
    console::TStdIORedirect redirect;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < Starts; ++i)
        redirect.Run("", Child, "");
    const double runMicros = timer.nsecsElapsed() / 1e3 / Starts;
    timer.restart();
    for (int i = 0; i < Starts; ++i) {
        QProcess process;
        process.start(QString::fromStdString(Child), {});
        process.waitForFinished(-1);
    }
    const double qprocessMicros = timer.nsecsElapsed() / 1e3 / Starts;
    std::printf("one Run of a child that exits at once: %8.0f us  (QProcess start+finish: %.0f us)\n", runMicros, qprocessMicros);
    bench::PrintFigure("console runner, 1,000,000 x 40-byte lines (lines/s, vs QProcess reader)", oursRate, peerRate, "ratio>=1.0");
    bench::PrintFigure("console runner, first Run of a new component (lines/s, vs QProcess reader)", freshRate, peerRate, "-");
    bench::PrintFigure("console runner, one Run of a child that exits at once (us, vs QProcess)", runMicros, qprocessMicros, "-");
    return 0;
}
