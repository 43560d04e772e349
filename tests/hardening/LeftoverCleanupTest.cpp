// Ending leftover processes by image name, over real processes this test starts.
//
// Safety: most cases bind the cleanup to a module table whose snapshot walk shows only this
// test's own processes (the real /proc snapshot, filtered to the test's descendants), so
// nothing else on the machine can be hit. The one case over the process's own table first checks that no other
// process of that name runs, and skips otherwise.

#include "common/ProgramCopies.h"

#include "common/TempDir.h"
#include "console/OwnerMark.h"
#include "hardening/LeftoverCleanup.h"
#include "hardening/TToolHelpBinding.h"
#include "platform/FileOps.h"
#include "platform/ProcessHandle.h"
#include "platform/ProcessSnapshot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <sys/prctl.h>
#include <sys/syscall.h>

using namespace hardening;
using namespace platform::kernel32;
using platform::DWORD;

namespace {

// A process id no process can have (above the largest pid_max).
constexpr DWORD NoSuchPid = 0x3ffffff0u;

// The walk over this test's own processes only (its children and theirs), optionally followed
// by one made-up "cmd.exe" entry whose process cannot be opened.
bool gAppendUnopenable = false;
std::vector<PROCESSENTRY32> gOwn;
std::size_t gNext = 0;

std::vector<PROCESSENTRY32> OwnProcesses(HANDLE snapshot)
{
    std::vector<PROCESSENTRY32> all;
    PROCESSENTRY32 entry {};
    entry.dwSize = sizeof entry;
    for (bool more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry))
        all.push_back(entry);
    const DWORD self = static_cast<DWORD>(::getpid());
    std::set<DWORD> ours {self};
    for (bool grew = true; grew;) {
        grew = false;
        for (const PROCESSENTRY32& e : all)
            if (ours.contains(e.th32ParentProcessID) && ours.insert(e.th32ProcessID).second)
                grew = true;
    }
    std::vector<PROCESSENTRY32> own;
    for (const PROCESSENTRY32& e : all)
        if (e.th32ProcessID != self && ours.contains(e.th32ProcessID))
            own.push_back(e);
    return own;
}

bool OwnNext(HANDLE, PROCESSENTRY32* entry)
{
    if (gNext >= gOwn.size())
        return false;
    *entry = gOwn[gNext++];
    return true;
}

bool OwnFirst(HANDLE snapshot, PROCESSENTRY32* entry)
{
    gOwn = OwnProcesses(snapshot);
    if (gAppendUnopenable) {
        PROCESSENTRY32 unopenable {};
        unopenable.dwSize = sizeof unopenable;
        unopenable.th32ProcessID = NoSuchPid;
        unopenable.th32ParentProcessID = static_cast<DWORD>(::getpid());
        std::strcpy(unopenable.szExeFile, "cmd.exe");
        gOwn.push_back(unopenable);
    }
    gNext = 0;
    return OwnNext(snapshot, entry);
}

// Snapshots taken through the binding.
int gSnapshots = 0;

HANDLE CountedSnapshot(DWORD flags, DWORD processId)
{
    ++gSnapshots;
    return CreateToolhelp32Snapshot(flags, processId);
}

void ExportOwnWalk(TModule& kernel32, bool withSnapshot = true)
{
    if (withSnapshot)
        kernel32.Export("CreateToolhelp32Snapshot", ToProc(&CountedSnapshot));
    kernel32.Export("Process32First", ToProc(&OwnFirst));
    kernel32.Export("Process32Next", ToProc(&OwnNext));
}

// Every test starts with the plain walk over its own children.
class OwnWalk : public ::testing::Test {
protected:
    void SetUp() override
    {
        gAppendUnopenable = false;
        gSnapshots = 0;
    }
};

class KillProcessByNameTest : public OwnWalk {
protected:
    void SetUp() override
    {
        OwnWalk::SetUp();
        ExportOwnWalk(FModules.Add("kernel32.dll"));
    }
    TModuleTable FModules;
    TToolHelpBinding FBinding {FModules};
    TProgramCopies FCopies;
};

// Other processes of this name anywhere on the machine.
bool OthersRunning(const std::string& name, const std::vector<pid_t>& ours)
{
    TUniqueHandle snap(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    PROCESSENTRY32 entry {};
    entry.dwSize = sizeof entry;
    for (bool more = Process32First(snap.get(), &entry); more; more = Process32Next(snap.get(), &entry)) {
        const bool mine = std::find(ours.begin(), ours.end(), static_cast<pid_t>(entry.th32ProcessID)) != ours.end();
        if (!mine && ImageNameMatches(entry.szExeFile, name))
            return true;
    }
    return false;
}

} // namespace

TEST_F(KillProcessByNameTest, EndsEveryMatchInEitherLetterCase)
{
    const pid_t cmd1 = FCopies.Start("cmd.exe");
    const pid_t cmd2 = FCopies.Start("cmd.exe");
    const pid_t script = FCopies.Start("csscript.exe");

    EXPECT_NE(KillProcessByName("CMD.EXE", FBinding), 0);
    EXPECT_TRUE(FCopies.WaitKilled(cmd1));
    EXPECT_TRUE(FCopies.WaitKilled(cmd2));
    EXPECT_TRUE(TProgramCopies::Running(script));

    EXPECT_NE(KillProcessByName("CsScript.exe", FBinding), 0);
    EXPECT_TRUE(FCopies.WaitKilled(script));
}

TEST_F(KillProcessByNameTest, SeveralNamesFromOneSnapshotEachWithItsOwnResult)
{
    const pid_t cmd = FCopies.Start("cmd.exe");
    const pid_t script = FCopies.Start("csscript.exe");
    const pid_t other = FCopies.Start("leftover");

    EXPECT_EQ(KillProcessesByName({"cmd.exe", "nothing.exe", "CSSCRIPT.EXE"}, FBinding), (std::vector<std::int32_t> {1, 0, 1}));
    EXPECT_EQ(gSnapshots, 1);
    EXPECT_TRUE(FCopies.WaitKilled(cmd));
    EXPECT_TRUE(FCopies.WaitKilled(script));
    EXPECT_TRUE(TProgramCopies::Running(other));

    // The last attempt for a name decides its result, whatever the other names met.
    const pid_t again = FCopies.Start("csscript.exe");
    gAppendUnopenable = true; // the walk ends with a "cmd.exe" that cannot be opened
    EXPECT_EQ(KillProcessesByName({"csscript.exe", "cmd.exe"}, FBinding), (std::vector<std::int32_t> {1, 0}));
    EXPECT_TRUE(FCopies.WaitKilled(again));
    EXPECT_TRUE(KillProcessesByName({}, FBinding).empty());
}

TEST_F(KillProcessByNameTest, NoMatchGivesZero)
{
    const pid_t cmd = FCopies.Start("cmd.exe");
    EXPECT_EQ(KillProcessByName("csscript.exe", FBinding), 0);
    EXPECT_EQ(KillProcessByName("cmd", FBinding), 0);
    EXPECT_TRUE(TProgramCopies::Running(cmd));
}

TEST_F(KillProcessByNameTest, ResultIsTheLastAttemptsEvenAfterEarlierSuccess)
{
    const pid_t cmd = FCopies.Start("cmd.exe");
    gAppendUnopenable = true; // the last "cmd.exe" of the walk cannot be opened
    EXPECT_EQ(KillProcessByName("cmd.exe", FBinding), 0);
    EXPECT_TRUE(FCopies.WaitKilled(cmd));
}

TEST_F(OwnWalk, ModuleWithoutSnapshotFunctionTouchesNothing)
{
    TProgramCopies copies;
    const pid_t cmd = copies.Start("cmd.exe");
    TModuleTable modules;
    ExportOwnWalk(modules.Add("kernel32.dll"), /*withSnapshot=*/false);
    TToolHelpBinding binding(modules);

    EXPECT_FALSE(binding.Available());
    EXPECT_EQ(binding.CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0), nullptr);
    PROCESSENTRY32 entry {};
    entry.dwSize = sizeof entry;
    EXPECT_FALSE(binding.Process32First(nullptr, &entry)); // the walker is not called at all
    EXPECT_EQ(KillProcessByName("cmd.exe", binding), 0);
    EXPECT_TRUE(TProgramCopies::Running(cmd));
}

TEST_F(OwnWalk, BindingRetriesUntilTheModuleIsThereThenKeepsItsAddresses)
{
    TProgramCopies copies;
    const pid_t cmd = copies.Start("cmd.exe");
    TModuleTable modules;
    TToolHelpBinding binding(modules);

    EXPECT_EQ(KillProcessByName("cmd.exe", binding), 0); // no kernel32.dll yet
    EXPECT_TRUE(TProgramCopies::Running(cmd));

    TModule& kernel32 = modules.Add("kernel32.dll");
    ExportOwnWalk(kernel32);
    EXPECT_TRUE(binding.Available());
    // Looked up once: an entry point removed later is still called through its kept address.
    kernel32.Export("CreateToolhelp32Snapshot", nullptr);
    EXPECT_NE(KillProcessByName("cmd.exe", binding), 0);
    EXPECT_TRUE(copies.WaitKilled(cmd));
}

TEST(KillProcessByName, SystemBindingEndsARealLeftover)
{
    TProgramCopies copies;
    const pid_t script = copies.Start("csscript.exe");
    if (OthersRunning("csscript.exe", {script}))
        GTEST_SKIP() << "another csscript.exe runs on this machine; not touching it";
    EXPECT_NE(KillProcessByName("CSSCRIPT.EXE"), 0);
    EXPECT_TRUE(copies.WaitKilled(script));
}

namespace {

// A leftover outlives the program that ran it; as a subreaper this test takes it over in place
// of init, so the walk over the test's own processes still shows it. Whatever of the test's
// is still running at the end (after a failure) is killed; nothing is reaped here that a
// TProgramCopies still keeps by id.
class EndLeftoverRunsTest : public KillProcessByNameTest {
protected:
    void SetUp() override
    {
        KillProcessByNameTest::SetUp();
        ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    }
    void TearDown() override
    {
        TUniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
        for (const PROCESSENTRY32& e : OwnProcesses(snapshot.get())) {
            TUniqueHandle process(OpenProcess(PROCESS_TERMINATE, false, e.th32ProcessID));
            if (process)
                TerminateProcess(process.get(), 0);
        }
        ::prctl(PR_SET_CHILD_SUBREAPER, 0);
    }

    // Until the process's environment can be seen: an exec sets it up a moment after it
    // switches the executable.
    static void WaitForEnvironment(pid_t pid)
    {
        for (int i = 0; i < 5000; ++i) {
            const auto environment = platform::ReadWholeFile("/proc/" + std::to_string(pid) + "/environ");
            if (environment && !environment->empty())
                return;
            ::usleep(1000);
        }
    }
};

// Whether a process that is not our child ends within ten seconds.
bool Ends(const TUniqueHandle& process)
{
    return WaitForSingleObject(process.get(), 10000) == platform::WAIT_OBJECT_0;
}

} // namespace

TEST_F(EndLeftoverRunsTest, EndsMarkedProcessesWhoseOwnerHasGoneAndNothingElse)
{
    using console::FormatOwnerMark;
    // A program process that has gone: started and ended here, known by id and start time.
    const pid_t owner = FCopies.Start("owner");
    const std::uint64_t ownerStart = ProcessStartTime(owner).value();
    FCopies.Stop(owner);
    const console::TOwnerMark gone {owner, ownerStart};
    const console::TOwnerMark self = console::OwnMark().value();
    const std::string mark = std::string(console::OwnerMarkName) + "=";

    struct Case {
        const char* what;
        std::string environment;
        bool ended;
    } cases[] = {
        {"mark of a program that has gone", mark + FormatOwnerMark(gone), true},
        {"its id now another process's", mark + FormatOwnerMark({self.Pid, self.StartTime + 1}), true},
        {"mark of a program that runs", mark + FormatOwnerMark(self), false},
        {"no mark", "HOME=/root", false},
        {"no start time", mark + std::to_string(owner), false},
        {"text after the mark", mark + FormatOwnerMark(gone) + "x", false},
        {"negative id", mark + "-" + FormatOwnerMark(gone), false},
        {"empty mark", mark, false},
        {"another variable ending in the name", "X" + mark + FormatOwnerMark(gone), false},
    };
    std::vector<pid_t> pids;
    for (const Case& c : cases) {
        pids.push_back(FCopies.Start("leftover", {}, std::vector<std::string> {c.environment}));
        WaitForEnvironment(pids.back());
    }

    EXPECT_EQ(EndLeftoverRuns(), 2);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        if (cases[i].ended)
            EXPECT_TRUE(FCopies.WaitKilled(pids[i])) << cases[i].what;
        else
            EXPECT_TRUE(TProgramCopies::Running(pids[i])) << cases[i].what;
    }
}

TEST_F(EndLeftoverRunsTest, AfterTheProgramIsKilledMidRunItsBatchIsEndedButNotAnUnrelatedShell)
{
    // The program runs a batch that leaves a sleep in the background, and is killed while the
    // batch waits for it.
    TTempDir dir;
    TTempDir::Write(dir.File("Main.bat"), "sleep 60 &\necho \"$$ $!\" >'" + dir.File("pids.new") + "'\n"
                                          "mv '" + dir.File("pids.new") + "' '" + dir.File("pids") + "'\nwait\n");
    std::string runner = XH_BATCH_RUNNER;
    std::string commandLine = dir.File("Main.bat") + " 1%";
    char* runnerArgv[] = {runner.data(), commandLine.data(), nullptr};
    pid_t program = 0;
    ASSERT_EQ(::posix_spawn(&program, runner.c_str(), nullptr, nullptr, runnerArgv, environ), 0);
    std::optional<std::string> pids;
    for (int i = 0; i < 10000 && !(pids = platform::ReadWholeFile(dir.File("pids"))); ++i)
        ::usleep(1000);
    ASSERT_TRUE(pids) << "the batch did not start";
    pid_t batch = 0, sleeper = 0;
    ASSERT_EQ(std::sscanf(pids->c_str(), "%d %d", &batch, &sleeper), 2);
    TUniqueHandle batchProcess(OpenProcess(PROCESS_TERMINATE, false, static_cast<DWORD>(batch)));
    TUniqueHandle sleeperProcess(OpenProcess(PROCESS_TERMINATE, false, static_cast<DWORD>(sleeper)));
    ASSERT_TRUE(batchProcess && sleeperProcess);
    ::kill(program, SIGKILL);
    ASSERT_EQ(::waitpid(program, nullptr, 0), program);

    // A shell of the test's own, which no run of the program started.
    std::string shell = "/bin/sh", dashC = "-c", script = "sleep 60; :";
    char* shellArgv[] = {shell.data(), dashC.data(), script.data(), nullptr};
    pid_t unrelated = 0;
    ASSERT_EQ(::posix_spawn(&unrelated, shell.c_str(), nullptr, nullptr, shellArgv, environ), 0);
    WaitForEnvironment(unrelated);

    EXPECT_EQ(EndLeftoverRuns(), 2);
    EXPECT_TRUE(Ends(batchProcess));
    EXPECT_TRUE(Ends(sleeperProcess));
    siginfo_t info {};
    EXPECT_EQ(::waitid(P_PID, static_cast<id_t>(unrelated), &info, WEXITED | WNOHANG | WNOWAIT), 0);
    EXPECT_EQ(info.si_pid, 0) << "the unrelated shell was ended";
    ::kill(unrelated, SIGKILL);
    ::waitpid(unrelated, nullptr, 0);
}

TEST(ImageNameMatches, FileNamePartOrWholeImageWithAsciiCaseFolding)
{
    struct Case {
        const char* image;
        const char* name;
        bool matches;
    } cases[] = {
        {"cmd.exe", "cmd.exe", true},
        {"CMD.EXE", "cmd.exe", true},
        {"Cmd.Exe", "CMD.exe", true},
        {"/tmp/x/cmd.exe", "cmd.exe", true},
        {"C:\\WINDOWS\\system32\\cmd.exe", "CMD.EXE", true},
        {"C:cmd.exe", "cmd.exe", true},
        {"/tmp/x/cmd.exe", "/tmp/x/cmd.exe", true},        // the whole image name, directory included
        {"/tmp/X/cmd.exe", "/tmp/x/CMD.EXE", true},
        {"cmd.exe.bak", "cmd.exe", false},
        {"xcmd.exe", "cmd.exe", false},
        {"cmd.exe", "cmd", false},
        {"\xC4\xE3\\cmd.exe", "cmd.exe", true},             // a double-byte character, then '\'
        {"\x81\\cmd.exe", "cmd.exe", false},                 // '\' is the second byte of a character
        {"\x81\\cmd.exe", "\x81\\CMD.EXE", true},            // ... so only the whole name can match
        {"\xC3\xA9.exe", "\xC3\x89.exe", false},             // only ASCII letters are folded
        {"", "cmd.exe", false},
        {"dir/", "", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ImageNameMatches(c.image, c.name), c.matches) << c.image << " / " << c.name;
}
