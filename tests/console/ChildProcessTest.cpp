// The process and pipe stand-ins under the console runner: command line words, starting
// programs and scripts, exec failures with their codes, what the child inherits, exit codes,
// waits and pipe ends.

#include "ConsoleTestSupport.h"
#include "platform/ChildProcess.h"
#include "platform/CommandLine.h"
#include "platform/Pipes.h"
#include "platform/WaitObjects.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <array>
#include <cstdlib>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace platform;
using namespace consoletest;

Q_DECLARE_METATYPE(std::vector<std::string>)

namespace {

// Runs a command line with its standard output on a pipe; returns what it wrote (or the
// last error as "error N") and its exit code.
struct TResult {
    std::string Output;
    DWORD ExitCode = 0;
};

TResult RunCapture(const char* application, const std::string& commandLine, const char* directory = nullptr,
    const char* environment = nullptr)
{
    UniqueFd readEnd, writeEnd;
    if (!CreatePipe(readEnd, writeEnd, true))
        qFatal("pipe");
    TStartupInfo si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = writeEnd.Get();
    si.hStdError = writeEnd.Get();
    TProcessInformation pi;
    if (!CreateProcessA(application, commandLine.c_str(), true, CREATE_NO_WINDOW, environment, directory, si, pi))
        return {"error " + std::to_string(GetLastError()), 0};
    writeEnd.Reset();
    TResult result;
    char buf[4096];
    DWORD n;
    while (ReadFile(readEnd.Get(), buf, sizeof buf, n))
        result.Output.append(buf, n);
    const std::array<TWaitObject, 1> process{pi.hProcess.WaitObject()};
    WaitForMultipleObjects(process, INFINITE);
    GetExitCodeProcess(pi.hProcess, result.ExitCode);
    return result;
}

} // namespace

class ChildProcessTest : public QObject {
    Q_OBJECT
private slots:
    void commandLineWords_data();
    void commandLineWords();
    void startsProgramsAndScripts_data();
    void startsProgramsAndScripts();
    void childInheritsOnlyItsStandardHandles();
    void terminateReportsTheCodeAskedFor();
    void environmentBlockIsTheWholeEnvironment();
    void groupIsEndedWholeAndOnlyWhenItIsOwn();
    void autoResetEventAndWaitOrder();
    void pipeEnds();
};

void ChildProcessTest::commandLineWords_data()
{
    QTest::addColumn<QString>("commandLine");
    QTest::addColumn<QStringList>("words");
    QTest::newRow("plain") << R"(C:/x/Main.bat 3%)" << QStringList{"C:/x/Main.bat", "3%"};
    QTest::newRow("blanks and tabs") << " \tprog  a\t b " << QStringList{"prog", "a", "b"};
    // The program word ends at its closing quote and knows no escapes.
    QTest::newRow("quoted program") << R"("/a b/c\" d)" << QStringList{R"(/a b/c\)", "d"};
    QTest::newRow("quoted argument") << R"(p "a b" c)" << QStringList{"p", "a b", "c"};
    QTest::newRow("quotes inside a word") << R"(p a"b c"d)" << QStringList{"p", "ab cd"};
    QTest::newRow("backslashes literal") << R"(p a\\b\c)" << QStringList{"p", R"(a\\b\c)"};
    QTest::newRow("escaped quote") << R"(p a\"b)" << QStringList{"p", R"(a"b)"};
    QTest::newRow("even backslashes before quote") << R"(p "a\\" b)" << QStringList{"p", R"(a\)", "b"};
    QTest::newRow("doubled quote inside quotes") << R"(p "a""b")" << QStringList{"p", R"(a"b)"};
    QTest::newRow("empty quoted argument") << R"(p "" x)" << QStringList{"p", "", "x"};
    QTest::newRow("unclosed quote runs to the end") << R"(p "a b)" << QStringList{"p", "a b"};
    QTest::newRow("blank") << "   " << QStringList{};
}

void ChildProcessTest::commandLineWords()
{
    QFETCH(QString, commandLine);
    QFETCH(QStringList, words);
    QStringList got;
    for (const std::string& w : CommandLineToArgv(commandLine.toStdString()))
        got << QString::fromStdString(w);
    QCOMPARE(got, words);
}

void ChildProcessTest::startsProgramsAndScripts_data()
{
    QTest::addColumn<QString>("application");
    QTest::addColumn<QString>("commandLine");
    QTest::addColumn<QString>("directory");
    QTest::addColumn<QString>("expected"); // output, or "error N"
    QTest::addColumn<uint>("exitCode");

    const QString child = QString::fromStdString(Child);
    QTest::newRow("program with arguments") << "" << child + " write 410d0a" << "" << "A\r\n" << 0u;
    QTest::newRow("application name given") << child << "anything exit 4" << "" << "" << 4u;
    QTest::newRow("bare name from PATH") << "" << R"(sh -c "printf 'x%s' \"$0\"" "a b")" << "" << "xa b" << 0u;
    QTest::newRow("script with percent argument") << "" << "{dir}/Main.bat 3% \"two words\"" << "" << "[3%][two words]" << 0u;
    QTest::newRow("script, upper-case extension") << "" << "{dir}/RUN.CMD" << "" << "[]" << 0u;
    QTest::newRow("relative path from our directory") << "" << "./{rel}/Main.bat x" << "/" << "[x][]" << 0u;
    QTest::newRow("working directory") << "" << "/bin/sh -c pwd" << "{dir}" << "{dir}\n" << 0u;
    QTest::newRow("missing program") << "" << "{dir}/none" << "" << "error 2" << 0u;
    QTest::newRow("missing script") << "" << "{dir}/none.bat" << "" << "error 2" << 0u;
    QTest::newRow("bare name missing") << "" << "xh-none-such" << "" << "error 2" << 0u;
    QTest::newRow("not executable") << "" << "{dir}/plain.txt" << "" << "error 5" << 0u;
    QTest::newRow("directory as program") << "" << "{dir}" << "" << "error 5" << 0u;
    QTest::newRow("bad working directory") << "" << child + " exit 0" << "{dir}/none" << "error 267" << 0u;
    QTest::newRow("empty command line") << "" << "  " << "" << "error 2" << 0u;
}

void ChildProcessTest::startsProgramsAndScripts()
{
    QFETCH(QString, application);
    QFETCH(QString, commandLine);
    QFETCH(QString, directory);
    QFETCH(QString, expected);
    QFETCH(uint, exitCode);

    QTemporaryDir dir(QDir::currentPath() + "/xh-test-XXXXXX");
    const QString script = "printf '[%s]' \"$1\" \"$2\"\n";
    WriteFileText(dir.filePath("Main.bat"), script.toUtf8());
    WriteFileText(dir.filePath("RUN.CMD"), "printf '[%s]' \"$1\"\n");
    WriteFileText(dir.filePath("plain.txt"), "not a program\n");
    const QString rel = QDir::current().relativeFilePath(dir.path());
    for (QString* s : {&application, &commandLine, &directory, &expected}) {
        s->replace("{dir}", dir.path());
        s->replace("{rel}", rel);
    }
    const std::string app = application.toStdString();
    const std::string dirText = directory.toStdString();
    const TResult result = RunCapture(app.empty() ? nullptr : app.c_str(), commandLine.toStdString(), dirText.empty() ? nullptr : dirText.c_str());
    QCOMPARE(QString::fromStdString(result.Output), expected);
    QCOMPARE(result.ExitCode, exitCode);
}

void ChildProcessTest::childInheritsOnlyItsStandardHandles()
{
    // An inheritable descriptor of ours that is not one of the three stays with us.
    UniqueFd strayRead, strayWrite;
    QVERIFY(CreatePipe(strayRead, strayWrite, true));
    QCOMPARE(QString::fromStdString(RunCapture(nullptr, Child + " fds").Output), QString("0 1 2\r\n"));
}

void ChildProcessTest::terminateReportsTheCodeAskedFor()
{
    UniqueFd inRead, inWrite;
    QVERIFY(CreatePipe(inRead, inWrite, true));
    TStartupInfo si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = inRead.Get(); // never written: the child waits on it
    TProcessInformation pi;
    QVERIFY(CreateProcessA(nullptr, "/bin/sh -c \"read x; exit 9\"", true, 0, nullptr, nullptr, si, pi));
    inRead.Reset();

    DWORD code = 0;
    QVERIFY(GetExitCodeProcess(pi.hProcess, code));
    QCOMPARE(code, STILL_ACTIVE);
    const std::array<TWaitObject, 1> process{pi.hProcess.WaitObject()};
    QCOMPARE(WaitForMultipleObjects(process, 0), WAIT_TIMEOUT);

    QVERIFY(TerminateProcess(pi.hProcess, 0));
    QCOMPARE(WaitForMultipleObjects(process, INFINITE), WAIT_OBJECT_0);
    QVERIFY(GetExitCodeProcess(pi.hProcess, code));
    QCOMPARE(code, 0u);
    // An ended process cannot be ended again, and keeps its code.
    QVERIFY(!TerminateProcess(pi.hProcess, 5));
    QCOMPARE(GetLastError(), ERROR_ACCESS_DENIED);
    QVERIFY(GetExitCodeProcess(pi.hProcess, code));
    QCOMPARE(code, 0u);

    // A child that ends on its own reports its own code even if asked to end later.
    QCOMPARE(RunCapture(nullptr, "/bin/sh -c \"exit 9\"").ExitCode, 9u);
}

void ChildProcessTest::environmentBlockIsTheWholeEnvironment()
{
    static const char block[] = "A=1\0XH=two words\0\0";
    QCOMPARE(QString::fromStdString(RunCapture(nullptr, "/usr/bin/env", nullptr, block).Output), QString("A=1\nXH=two words\n"));
    static const char empty[] = "\0";
    QCOMPARE(QString::fromStdString(RunCapture(nullptr, "/usr/bin/env", nullptr, empty).Output), QString());
}

namespace {

// The first line a child writes on the pipe, as a process id.
pid_t ReadPid(int fd)
{
    std::string line;
    char c;
    DWORD n = 0;
    while (line.size() < 32 && ReadFile(fd, &c, 1, n) && n == 1 && c != '\n')
        line += c;
    return static_cast<pid_t>(std::atoi(line.c_str()));
}

// Whether the process has ended, waiting up to ten seconds for it; pidfd taken while it ran.
bool Ended(const UniqueFd& pidfd)
{
    const std::array<TWaitObject, 1> process{TWaitObject{pidfd.Get(), false}};
    return WaitForMultipleObjects(process, 10000) == WAIT_OBJECT_0;
}

UniqueFd PidFd(pid_t pid) { return UniqueFd(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0u))); }

// Starts a command line with its standard output (or input) on a pipe whose other end is
// kept in `ours`; false when it could not be started.
bool StartPiped(const char* commandLine, DWORD flags, bool onOutput, UniqueFd& ours, TProcessInformation& pi)
{
    UniqueFd readEnd, writeEnd;
    if (!CreatePipe(readEnd, writeEnd, true))
        return false;
    TStartupInfo si;
    si.dwFlags = STARTF_USESTDHANDLES;
    (onOutput ? si.hStdOutput : si.hStdInput) = (onOutput ? writeEnd : readEnd).Get();
    if (!CreateProcessA(nullptr, commandLine, true, flags, nullptr, nullptr, si, pi))
        return false;
    ours = std::move(onOutput ? readEnd : writeEnd);
    return true;
}

// The exit code once the process has ended (waiting up to ten seconds); 99 when it did not.
DWORD CodeAtEnd(const TProcessInformation& pi)
{
    const std::array<TWaitObject, 1> process{pi.hProcess.WaitObject()};
    DWORD code = 99;
    if (WaitForMultipleObjects(process, 10000) != WAIT_OBJECT_0 || !GetExitCodeProcess(pi.hProcess, code))
        return 99;
    return code;
}

} // namespace

void ChildProcessTest::groupIsEndedWholeAndOnlyWhenItIsOwn()
{
    // Started as a group of its own, the child leads it (and a session); what it starts joins.
    // Ending the group ends both, also when the child itself has ended already, and a child
    // still running reports the code asked for.
    for (const bool leaderRunning : {true, false}) {
        const char* command = leaderRunning ? "/bin/sh -c \"sleep 60 & echo $!; exec sleep 60\""
                                            : "/bin/sh -c \"sleep 60 & echo $!\"";
        UniqueFd output;
        TProcessInformation pi;
        QVERIFY(StartPiped(command, CREATE_NEW_PROCESS_GROUP, true, output, pi));
        const pid_t leader = static_cast<pid_t>(pi.dwProcessId);
        const pid_t member = ReadPid(output.Get());
        QVERIFY2(member > 0, command);
        const UniqueFd memberFd = PidFd(member);
        QVERIFY(memberFd.IsValid());
        QCOMPARE(::getsid(member), leader);
        QCOMPARE(::getpgid(member), leader);
        if (!leaderRunning)
            QCOMPARE(CodeAtEnd(pi), 0u);

        QVERIFY(TerminateProcessGroup(pi.hProcess, 4));
        QVERIFY2(Ended(memberFd), command);
        QCOMPARE(CodeAtEnd(pi), leaderRunning ? 4u : 0u);
    }

    // A child started in our group is ended alone: never our group with it.
    UniqueFd input;
    TProcessInformation pi;
    QVERIFY(StartPiped("/bin/sh -c \"read x\"", 0, false, input, pi));
    QCOMPARE(::getpgid(static_cast<pid_t>(pi.dwProcessId)), ::getpgid(0));
    QVERIFY(TerminateProcessGroup(pi.hProcess, 6));
    QCOMPARE(CodeAtEnd(pi), 6u);
}

void ChildProcessTest::autoResetEventAndWaitOrder()
{
    TEvent a, b;
    const std::array<TWaitObject, 2> both{a.WaitObject(), b.WaitObject()};
    QCOMPARE(WaitForMultipleObjects(both, 0), WAIT_TIMEOUT);
    QVERIFY(b.SetEvent());
    QVERIFY(a.SetEvent());
    QVERIFY(a.SetEvent()); // still one signal
    QCOMPARE(WaitForMultipleObjects(both, INFINITE), WAIT_OBJECT_0);     // lowest index first
    QCOMPARE(WaitForMultipleObjects(both, INFINITE), WAIT_OBJECT_0 + 1); // a was reset by the wait
    QCOMPARE(WaitForMultipleObjects(both, 10), WAIT_TIMEOUT);
}

void ChildProcessTest::pipeEnds()
{
    UniqueFd readEnd, writeEnd, copy;
    QVERIFY(CreatePipe(readEnd, writeEnd, false));
    QVERIFY(::fcntl(readEnd.Get(), F_GETFD) & FD_CLOEXEC);
    QVERIFY(DuplicateHandle(writeEnd.Get(), copy, true));
    QVERIFY(!(::fcntl(copy.Get(), F_GETFD) & FD_CLOEXEC));

    DWORD n = 0;
    QVERIFY(WriteFile(copy.Get(), "abc", 3, n));
    QCOMPARE(n, 3u);
    writeEnd.Reset();
    copy.Reset();
    char buf[8];
    QVERIFY(ReadFile(readEnd.Get(), buf, sizeof buf, n));
    QCOMPARE(QByteArray(buf, int(n)), QByteArray("abc"));
    QVERIFY(!ReadFile(readEnd.Get(), buf, sizeof buf, n)); // every writer gone
    QCOMPARE(GetLastError(), ERROR_BROKEN_PIPE);

    // Writing without a reader fails with ERROR_NO_DATA and does not kill us by SIGPIPE.
    QVERIFY(CreatePipe(readEnd, writeEnd, false));
    readEnd.Reset();
    QVERIFY(!WriteFile(writeEnd.Get(), "x", 1, n));
    QCOMPARE(GetLastError(), ERROR_NO_DATA);
    QVERIFY(!DuplicateHandle(-1, copy, false));
    QCOMPARE(GetLastError(), ERROR_INVALID_HANDLE);
}

QTEST_GUILESS_MAIN(ChildProcessTest)
#include "ChildProcessTest.moc"
