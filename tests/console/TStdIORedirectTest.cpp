// The console runner with real children: line cutting through real pipes, stopping,
// nesting, missing programs, children that outlive the run, and the event loop during Run.

#include "ConsoleTestSupport.h"
#include "console/OwnerMark.h"
#include "platform/Exceptions.h"
#include "platform/WaitObjects.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sys/syscall.h>
#include <unistd.h>

using namespace consoletest;
using console::TStdIORedirect;
using platform::TWaitObject;
using platform::UniqueFd;
using platform::WAIT_OBJECT_0;

Q_DECLARE_METATYPE(std::vector<std::string>)

template <>
char* QTest::toString(const std::vector<std::string>& lines)
{
    QByteArray text = "[";
    for (const std::string& line : lines)
        text += (text.size() > 1 ? ", \"" : "\"") + QByteArray::fromStdString(line) + "\"";
    return qstrdup(text + "]");
}

namespace {

// Waits until the file $1 exists, then says so. Gives up when its directory goes away, so a
// test that failed before creating the file leaves nothing running.
const QByteArray WaitForFileScript = "while [ ! -e \"$1\" ]; do [ -d \"${1%/*}\" ] || exit 1; sleep 0.01; done\n"
                                     "printf 'released\\r\\n'\n";

std::vector<std::string> Lines(std::initializer_list<const char*> lines) { return {lines.begin(), lines.end()}; }

std::string WriteCommand(const QByteArrayList& chunks, bool toStdErr)
{
    QByteArray cmd = QByteArray::fromStdString(Child) + (toStdErr ? " write --err" : " write");
    for (const QByteArray& chunk : chunks)
        cmd += " " + chunk.toHex();
    return cmd.toStdString();
}

} // namespace

class TStdIORedirectTest : public QObject {
    Q_OBJECT
private slots:
    void lineCutting_data();
    void lineCutting();
    void longLineCrossesReads();
    void stopDuringRun();
    void stopEndsTheWholeBatch();
    void childCarriesOurMark();
    void runWhileRunningReturnsAtOnce();
    void missingProgram_data();
    void missingProgram();
    void childExitingAtOnce();
    void linesWrittenBeforeTheEndComeFirst();
    void batchScriptArgumentsAndDirectory();
    void grandchildLinesAfterTerminate();
    void lateOutputOfAFinishedRunStaysOut();
    void destroyWhileReaderActive();
    void floodedStandardError();
    void largeOutputInOrderBeforeTheEnd_data();
    void largeOutputInOrderBeforeTheEnd();
    void raisingHandlerEndsDeliveryButDrains();
    void eventsProcessedDuringRun();
    void quitDuringRunWaitsForChild();
    void inputLinesReachTheChild();
    void writeInputLines();
};

void TStdIORedirectTest::lineCutting_data()
{
    QTest::addColumn<QByteArrayList>("chunks");
    QTest::addColumn<std::vector<std::string>>("expected");

    struct TRow {
        const char* name;
        QByteArrayList chunks;
        std::vector<std::string> expected;
    };
    const TRow rows[] = {
        {"CR LF ends each line", {"A\r\nB\r\n"}, Lines({"A", "B"})},
        // A lone LF ends nothing and is removed, so both sides join.
        {"LF alone joins", {"A\nB\r\n"}, Lines({"AB"})},
        // Text after the last CR is not delivered at the end, nor by the next run.
        {"empty line and unterminated tail", {"A\r\n\r\nB"}, Lines({"A", ""})},
        {"tab removed", {"A\tB\r"}, Lines({"AB"})},
        {"control bytes removed", {QByteArray("\x01" "A\x0b\x0c\x0e\x1f" "B\x00\r", 9)}, Lines({"AB"})},
        {"CR CR gives an empty line", {"A\r\rB\r"}, Lines({"A", "", "B"})},
        // Longer text is scanned a word at a time: control bytes anywhere in a word, bytes
        // from 127 up next to them, a NUL right before a blank.
        {"control bytes inside long text", {QByteArray("abcdefgh\x01ijklmnop\tqrstuvw\x7f\x80\x9f\xa0\xffxyz012345\x00 6789\r\n", 47)},
            Lines({"abcdefghijklmnopqrstuvw\x7f\x80\x9f\xa0\xffxyz012345 6789"})},
        {"high bytes unchanged", {"\xd6\xd0\xce\xc4\x80\xff\r\n"}, Lines({"\xd6\xd0\xce\xc4\x80\xff"})},
        {"line split across reads", {"AB", "C\r", "\nD\r\n"}, Lines({"ABC", "D"})},
        {"double-byte character split across reads", {"x\xd6", "\xd0y\r\n"}, Lines({"x\xd6\xd0y"})},
        {"nothing written", {}, Lines({})},
    };
    for (const TRow& row : rows) {
        QTest::addRow("stdout: %s", row.name) << row.chunks << row.expected;
        QTest::addRow("stderr: %s", row.name) << row.chunks << row.expected;
    }
}

void TStdIORedirectTest::lineCutting()
{
    QFETCH(QByteArrayList, chunks);
    QFETCH(std::vector<std::string>, expected);
    const bool toStdErr = QByteArray(QTest::currentDataTag()).startsWith("stderr");

    TStdIORedirect redirect;
    TRecorder rec;
    rec.Attach(redirect);
    redirect.Run("", WriteCommand(chunks, toStdErr), "");
    QCOMPARE(rec.Terminates, 1);
    std::vector<std::string>& got = toStdErr ? rec.Err : rec.Out;
    QTRY_COMPARE(got, expected);
    QCOMPARE((toStdErr ? redirect.ErrorLines() : redirect.OutputLines()).ToVector(), expected);
    QVERIFY((toStdErr ? rec.Out : rec.Err).empty());

    // Each run cuts its own lines: nothing the last run left unterminated starts the next one's.
    got.clear();
    redirect.Run("", WriteCommand({"Z\r\n"}, toStdErr), "");
    QTRY_COMPARE(got, std::vector<std::string>{"Z"});
    QCOMPARE((toStdErr ? redirect.ErrorLines() : redirect.OutputLines()).ToVector(), got); // lists start afresh per run
}

void TStdIORedirectTest::longLineCrossesReads()
{
    TStdIORedirect redirect;
    TRecorder rec;
    rec.Attach(redirect);
    QByteArray longLine;
    for (int i = 0; i < 3000; ++i)
        longLine += char('a' + i % 26);
    redirect.Run("", WriteCommand({"first\r\n" + longLine + "\r\nlast\r\n"}, false), "");
    QTRY_COMPARE(rec.Out, Lines({"first", longLine.constData(), "last"}));
}

void TStdIORedirectTest::stopDuringRun()
{
    QTemporaryDir dir;
    // Waits on its standard input, which stays open and empty: only Stop ends it.
    const std::string script = WriteFileText(dir.filePath("wait.bat"), "printf 'started\\r\\n'\nread x\nprintf 'never\\r\\n'\n");
    TStdIORedirect redirect;
    TRecorder rec;
    rec.Attach(redirect);
    auto onOut = redirect.OnOutputText;
    redirect.OnOutputText = [&](QObject* sender, const std::string& st) {
        onOut(sender, st);
        QCOMPARE(sender, &redirect);
        redirect.Stop();
    };
    redirect.Run("", script, "");
    QCOMPARE(rec.Terminates, 1);
    QCOMPARE(redirect.ExitCode(), 0u);
    QVERIFY(!redirect.Running());
    QCOMPARE(rec.Out, Lines({"started"}));
    redirect.Stop(); // nothing runs: nothing happens
    QCOMPARE(rec.Terminates, 1);
}

// A batch that left a sleep in the background and a sub-shell that started another: Stop ends
// all of them, not only the batch, and the end is still reported with exit code 0.
void TStdIORedirectTest::stopEndsTheWholeBatch()
{
    QTemporaryDir dir;
    const std::string script = WriteFileText(dir.filePath("Main.bat"),
        "sleep 60 &\n"
        "printf '%s\\r\\n' $!\n"
        "sh -c 'sleep 60 & printf \"%s\\r\\n\" $!; wait' &\n"
        "read x\n");
    TStdIORedirect redirect;
    TRecorder rec;
    rec.Attach(redirect);
    std::vector<UniqueFd> started;
    redirect.OnOutputText = [&](QObject*, const std::string& st) {
        started.emplace_back(static_cast<int>(::syscall(SYS_pidfd_open, std::atoi(st.c_str()), 0u)));
        if (started.size() == 2)
            redirect.Stop();
    };
    redirect.Run("", script, "");
    QCOMPARE(rec.Terminates, 1);
    QCOMPARE(redirect.ExitCode(), 0u);
    QCOMPARE(started.size(), std::size_t(2));
    for (const UniqueFd& pidfd : started) {
        QVERIFY(pidfd.IsValid());
        const std::array<TWaitObject, 1> process{TWaitObject{pidfd.Get(), false}};
        QCOMPARE(WaitForMultipleObjects(process, 10000), WAIT_OBJECT_0);
    }
}

// The child, and what it starts, carry this program's mark in place of any we inherited.
void TStdIORedirectTest::childCarriesOurMark()
{
    qputenv("XIUHENG_OWNER", "1.1"); // as if we had been started from another run's batch
    TStdIORedirect redirect;
    TRecorder rec;
    rec.Attach(redirect);
    redirect.Run("", "/bin/sh -c \"sh -c 'env' | grep '^XIUHENG_OWNER=' | tr '\\n' '\\r'\"", "");
    qunsetenv("XIUHENG_OWNER");
    const auto own = console::OwnMark();
    QVERIFY(own);
    QTRY_COMPARE(rec.Out, Lines({("XIUHENG_OWNER=" + console::FormatOwnerMark(*own)).c_str()}));
    QCOMPARE(own->Pid, ::getpid());
    QVERIFY(console::OwnerRunning(*own));
}

void TStdIORedirectTest::runWhileRunningReturnsAtOnce()
{
    QTemporaryDir dir;
    const QString marker = dir.filePath("second-started");
    TStdIORedirect redirect;
    TRecorder rec;
    rec.Attach(redirect);
    bool nestedReturned = false;
    redirect.OnOutputText = [&](QObject*, const std::string& st) {
        rec.Out.push_back(st);
        if (st == "A") {
            redirect.Run("", "/bin/sh -c \"touch '" + marker.toStdString() + "'\"", "");
            nestedReturned = true;
        }
    };
    redirect.Run("", WriteCommand({"A\r\n", "B\r\n"}, false), "");
    QTRY_COMPARE(rec.Out, Lines({"A", "B"}));
    QVERIFY(nestedReturned);
    QCOMPARE(rec.Terminates, 1);
    QVERIFY(!QFileInfo::exists(marker));
}

void TStdIORedirectTest::missingProgram_data()
{
    QTest::addColumn<QString>("commandLine");
    QTest::newRow("missing file") << "{dir}/no-such-program 1";
    QTest::newRow("missing script") << "{dir}/Main.bat 3%";
    QTest::newRow("bare name not on PATH") << "xh-no-such-program-anywhere";
}

void TStdIORedirectTest::missingProgram()
{
    QFETCH(QString, commandLine);
    QTemporaryDir dir;
    commandLine.replace("{dir}", dir.path());
    TStdIORedirect redirect;
    TRecorder rec;
    rec.Attach(redirect);
    try {
        redirect.Run("", commandLine.toStdString(), "");
        QFAIL("Run did not raise");
    } catch (const platform::EOSError& e) {
        QCOMPARE(e.ErrorCode, 2u);
        QCOMPARE(e.Message(), std::string("System Error.  Code: 2.\r\nThe system cannot find the file specified."));
    }
    QCOMPARE(rec.Terminates, 0);
    QVERIFY(!redirect.Running());

    redirect.Run("", WriteCommand({"ok\r\n"}, false), "");
    QCOMPARE(rec.Terminates, 1);
    QTRY_COMPARE(rec.Out, Lines({"ok"}));
}

void TStdIORedirectTest::childExitingAtOnce()
{
    TStdIORedirect redirect;
    TRecorder rec;
    rec.Attach(redirect);
    redirect.Run("", Child + " exit 7", "");
    QCOMPARE(rec.Terminates, 1);
    QCOMPARE(redirect.ExitCode(), 7u);
    // A later run's lines arrive, and none came before them from the silent child.
    redirect.Run("", Child + " exit 0", "");
    redirect.Run("", WriteCommand({"after\r\n"}, false), "");
    QTRY_COMPARE(rec.Out, Lines({"after"}));
    QCOMPARE(redirect.ExitCode(), 0u);
    QVERIFY(rec.Err.empty());
}

// Whatever the child wrote before it ended is delivered before its end is announced, on
// both sides, however the reader threads happen to be scheduled.
void TStdIORedirectTest::linesWrittenBeforeTheEndComeFirst()
{
    QTemporaryDir dir;
    const std::string script = WriteFileText(dir.filePath("Main.bat"),
        "printf 'a\\r\\nb\\r\\n'\nprintf 'e\\r\\n' >&2\nprintf 'c\\r\\n'\n");
    TStdIORedirect redirect;
    for (int round = 0; round < 40; ++round) {
        TRecorder rec;
        rec.Attach(redirect);
        redirect.Run("", script + " 1%", "");
        QCOMPARE(rec.Out, Lines({"a", "b", "c"}));
        QCOMPARE(rec.Err, Lines({"e"}));
        QCOMPARE(rec.Events.back(), std::string("terminate"));
    }
}

void TStdIORedirectTest::batchScriptArgumentsAndDirectory()
{
    QTemporaryDir dir;
    QTemporaryDir work;
    const std::string script = WriteFileText(dir.filePath("Main.bat"),
        "printf '%s\\r\\n' \"$1\" \"$#\" \"$(pwd)\"\nprintf 'to stderr\\r\\n' >&2\nexit 3\n");
    TStdIORedirect redirect;
    TRecorder rec;
    rec.Attach(redirect);
    redirect.Run("", script + " 3%", work.path().toStdString());
    QCOMPARE(redirect.ExitCode(), 3u);
    const std::string workDir = QDir(work.path()).canonicalPath().toStdString();
    QTRY_COMPARE(rec.Out, Lines({"3%", "1", workDir.c_str()}));
    QTRY_COMPARE(rec.Err, Lines({"to stderr"}));
}

void TStdIORedirectTest::grandchildLinesAfterTerminate()
{
    QTemporaryDir dir;
    TStdIORedirect redirect;
    TRecorder rec;
    rec.Attach(redirect);
    redirect.Run("", Child + " grandchild " + dir.path().toStdString(), "");
    QCOMPARE(rec.Terminates, 1);
    QTRY_COMPARE(rec.Out, Lines({"early"}));

    // The child is gone; the process it started still holds the pipe and writes on.
    WriteFileText(dir.filePath("go"), "");
    QTRY_COMPARE(rec.Out, Lines({"early", "late"}));
    QCOMPARE(rec.Events.back(), std::string("out:late"));
    QVERIFY(std::find(rec.Events.begin(), rec.Events.end(), "terminate") < rec.Events.end() - 1);
    QTRY_VERIFY(QFileInfo::exists(dir.filePath("done")));
}

// A process the first run left behind writes the start of a line, the second run starts,
// and the leftover finishes its line and writes another: none of it is the second run's.
void TStdIORedirectTest::lateOutputOfAFinishedRunStaysOut()
{
    QTemporaryDir dir;
    const std::string script = WriteFileText(dir.filePath("Main.bat"),
        "printf 'early\\r\\n'\n"
        "wait_for() { while [ ! -e \"$1\" ]; do [ -d \"${1%/*}\" ] || exit 1; sleep 0.01; done; }\n"
        "( wait_for \"$1/go\"; printf 'OLD-partial'; : > \"$1/partial\"\n"
        "  wait_for \"$1/go2\"; printf -- '-end\\r\\nOLD-line\\r\\n'; : > \"$1/done\" ) &\n");
    TStdIORedirect redirect;
    TRecorder rec;
    rec.Attach(redirect);
    redirect.Run("", script + " " + dir.path().toStdString(), "");
    QCOMPARE(rec.Terminates, 1);
    QTRY_COMPARE(rec.Out, Lines({"early"}));

    // The first run has ended; what is left of it writes the start of a line, which is cut
    // while that run is still the last one.
    WriteFileText(dir.filePath("go"), "");
    QTRY_VERIFY(QFileInfo::exists(dir.filePath("partial")));
    QTest::qWait(200);

    redirect.Run("", WriteCommand({"NEW-run-line\r\n"}, false), "");
    QTRY_COMPARE(rec.Out, Lines({"early", "NEW-run-line"}));

    // The leftover goes on writing whole lines while the second run is the last.
    WriteFileText(dir.filePath("go2"), "");
    QTRY_VERIFY(QFileInfo::exists(dir.filePath("done")));
    QTest::qWait(200);
    QCOMPARE(rec.Out, Lines({"early", "NEW-run-line"}));
    QCOMPARE(redirect.OutputLines().ToVector(), Lines({"NEW-run-line"}));
}

void TStdIORedirectTest::destroyWhileReaderActive()
{
    QTemporaryDir dir;
    int lines = 0;
    {
        TStdIORedirect redirect;
        redirect.OnOutputText = [&](QObject*, const std::string&) { ++lines; };
        redirect.Run("", Child + " grandchild " + dir.path().toStdString(), "");
        QTRY_COMPARE(lines, 1);
    }
    // The reader of the finished run now reads "late" with nobody to hand it to.
    WriteFileText(dir.filePath("go"), "");
    QTRY_VERIFY(QFileInfo::exists(dir.filePath("done")));
    QTest::qWait(50);
    QCOMPARE(lines, 1);

    // A new component runs normally meanwhile.
    TStdIORedirect next;
    TRecorder rec;
    rec.Attach(next);
    next.Run("", WriteCommand({"fine\r\n"}, false), "");
    QTRY_COMPARE(rec.Out, Lines({"fine"}));
}

void TStdIORedirectTest::floodedStandardError()
{
    // Far more than a pipe holds: if nobody read standard error the child would never end.
    const int count = 50000;
    TStdIORedirect redirect;
    TRecorder rec;
    rec.Attach(redirect);
    redirect.Run("", Child + " flood-err " + std::to_string(count), "");
    QCOMPARE(rec.Terminates, 1);
    QTRY_COMPARE(rec.Out, Lines({"done"}));
    QTRY_COMPARE(rec.Err.size(), std::size_t(count));
    QCOMPARE(rec.Err.front(), std::string("line 0000000000 abcdefghijklmnopqrstuv"));
    QCOMPARE(rec.Err.back(), std::string("line 0000049999 abcdefghijklmnopqrstuv"));
}

void TStdIORedirectTest::largeOutputInOrderBeforeTheEnd_data()
{
    QTest::addColumn<bool>("keepLines");
    QTest::newRow("lines kept") << true;
    QTest::newRow("lines only handed to the handler") << false;
}

// Megabytes written as fast as the pipe takes them come in large reads: every line still
// arrives whole, once, in order, and all of them before the end is announced.
void TStdIORedirectTest::largeOutputInOrderBeforeTheEnd()
{
    QFETCH(bool, keepLines);
    constexpr long count = 200000;
    TStdIORedirect redirect;
    redirect.KeepLines = keepLines;
    long next = 0;
    std::string wrong;
    int terminates = 0;
    long linesAtTerminate = -1;
    redirect.OnOutputText = [&](QObject*, const std::string& st) {
        char expected[64];
        std::snprintf(expected, sizeof expected, "line %010ld abcdefghijklmnopqrstuv", next);
        if (wrong.empty() && st != expected)
            wrong = "line " + std::to_string(next) + ": " + st;
        ++next;
    };
    redirect.OnTerminate = [&](QObject*) {
        ++terminates;
        linesAtTerminate = next;
    };
    redirect.Run("", Child + " lines " + std::to_string(count), "");
    QCOMPARE(terminates, 1);
    QCOMPARE(wrong, std::string());
    QCOMPARE(linesAtTerminate, count);
    QCOMPARE(redirect.OutputLines().Count(), keepLines ? std::size_t(count) : std::size_t(0));
    if (keepLines)
        QCOMPARE(redirect.OutputLines()[count - 1], std::string_view("line 0000199999 abcdefghijklmnopqrstuv"));
}

void TStdIORedirectTest::raisingHandlerEndsDeliveryButDrains()
{
    TStdIORedirect redirect;
    int calls = 0;
    int terminates = 0;
    redirect.OnOutputText = [&](QObject*, const std::string&) {
        ++calls;
        throw platform::Exception("handler failed");
    };
    redirect.OnTerminate = [&](QObject*) { ++terminates; };
    // 4 MB of lines: the child ends only if the pipe keeps being read after the failure.
    redirect.Run("", Child + " lines 100000", "");
    QCOMPARE(terminates, 1);
    QCOMPARE(calls, 1);

    TRecorder rec;
    rec.Attach(redirect);
    redirect.Run("", WriteCommand({"again\r\n"}, false), "");
    QTRY_COMPARE(rec.Out, Lines({"again"}));
}

void TStdIORedirectTest::eventsProcessedDuringRun()
{
    QTemporaryDir dir;
    const QString go = dir.filePath("go");
    // Ends only once a timer of ours has fired during Run.
    const std::string script = WriteFileText(dir.filePath("wait.bat"),
        WaitForFileScript);
    TStdIORedirect redirect;
    TRecorder rec;
    rec.Attach(redirect);
    int ticks = 0;
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (++ticks == 3)
            WriteFileText(go, "");
    });
    timer.start();
    redirect.Run("", script + " " + go.toStdString(), "");
    QVERIFY(ticks >= 3);
    QCOMPARE(rec.Terminates, 1);
    QTRY_COMPARE(rec.Out, Lines({"released"}));
}

void TStdIORedirectTest::quitDuringRunWaitsForChild()
{
    QTemporaryDir dir;
    const QString go = dir.filePath("go");
    const std::string script = WriteFileText(dir.filePath("wait.bat"),
        WaitForFileScript);
    TStdIORedirect redirect;
    std::vector<std::string> order;
    redirect.OnTerminate = [&](QObject*) { order.push_back("terminate"); };

    QTimer::singleShot(0, [&] {
        order.push_back("run");
        redirect.Run("", script + " " + go.toStdString(), "");
        order.push_back("run returned");
    });
    QTimer::singleShot(20, [&] {
        order.push_back("exit");
        QCoreApplication::exit(0);
        // The child goes on after the quit request; Run has to keep waiting for it.
        QTimer::singleShot(50, [&] {
            order.push_back("release");
            WriteFileText(go, "");
        });
    });
    const int rc = QCoreApplication::exec();
    order.push_back("exec returned");
    QCOMPARE(rc, 0);
    QCOMPARE(order, Lines({"run", "exit", "release", "terminate", "run returned", "exec returned"}));
}

void TStdIORedirectTest::inputLinesReachTheChild()
{
    TStdIORedirect redirect;
    TRecorder rec;
    rec.Attach(redirect);
    redirect.OnOutputText = [&](QObject*, const std::string& st) {
        rec.Out.push_back(st);
        if (st == "ready") {
            redirect.AddInputLine("hello");
            // Input ends at control-Z: the child reads its end after "last".
            redirect.AddInputLine("last\x1a" "dropped");
        }
    };
    redirect.Run("", Child + " echo", "");
    QTRY_COMPARE(rec.Out, Lines({"ready", "hello", "last", "eof"}));
}

void TStdIORedirectTest::writeInputLines()
{
    int fds[2];
    QVERIFY(::pipe(fds) == 0);
    platform::UniqueFd readEnd(fds[0]), writeEnd(fds[1]);

    std::vector<std::string> lines{"one", "", "two\x1a" "rest", "three"};
    QVERIFY(TStdIORedirect::WriteInputLines(writeEnd.Get(), lines));
    QVERIFY(lines.empty());
    std::vector<std::string> plain{"x"};
    QVERIFY(!TStdIORedirect::WriteInputLines(writeEnd.Get(), plain));
    char buf[64] = {};
    const ssize_t n = ::read(readEnd.Get(), buf, sizeof buf);
    QCOMPARE(QByteArray(buf, int(n)), QByteArray("one\r\n\r\ntwothree\r\nx\r\n"));

    // A reader that has gone is ignored line by line, not raised.
    readEnd.Reset();
    std::vector<std::string> more{"a", "b"};
    QVERIFY(!TStdIORedirect::WriteInputLines(writeEnd.Get(), more));
    QVERIFY(more.empty());

    // Any other failure raises.
    std::vector<std::string> bad{"a"};
    QVERIFY_THROWS_EXCEPTION(platform::EOSError, TStdIORedirect::WriteInputLines(-1, bad));
}

QTEST_GUILESS_MAIN(TStdIORedirectTest)
#include "TStdIORedirectTest.moc"
