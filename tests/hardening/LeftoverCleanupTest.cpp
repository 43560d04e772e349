// Ending leftover processes by image name, over real processes this test starts.
//
// Safety: most cases bind the cleanup to a module table whose snapshot walk shows only this
// test's own children (the real /proc snapshot, filtered by parent id), so nothing else on the
// machine can be hit. The one case over the process's own table first checks that no other
// process of that name runs, and skips otherwise.

#include "../platform/ProgramCopies.h"

#include "hardening/LeftoverCleanup.h"
#include "hardening/TToolHelpBinding.h"
#include "platform/ProcessSnapshot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using namespace platform::kernel32;
using platform::DWORD;

namespace {

// A process id no process can have (above the largest pid_max).
constexpr DWORD NoSuchPid = 0x3ffffff0u;

// The walk over our own children, optionally followed by one made-up "cmd.exe" entry whose
// process cannot be opened.
bool gAppendUnopenable = false;
bool gAppended = false;

bool Appended(PROCESSENTRY32* entry)
{
    if (!gAppendUnopenable || gAppended)
        return false;
    gAppended = true;
    entry->th32ProcessID = NoSuchPid;
    entry->th32ParentProcessID = static_cast<DWORD>(::getpid());
    std::strcpy(entry->szExeFile, "cmd.exe");
    return true;
}

bool SkipOthers(HANDLE snapshot, PROCESSENTRY32* entry)
{
    while (entry->th32ParentProcessID != static_cast<DWORD>(::getpid()))
        if (!Process32Next(snapshot, entry))
            return Appended(entry);
    return true;
}

bool OwnFirst(HANDLE snapshot, PROCESSENTRY32* entry)
{
    gAppended = false;
    return Process32First(snapshot, entry) ? SkipOthers(snapshot, entry) : Appended(entry);
}

bool OwnNext(HANDLE snapshot, PROCESSENTRY32* entry)
{
    if (gAppended)
        return false;
    return Process32Next(snapshot, entry) ? SkipOthers(snapshot, entry) : Appended(entry);
}

void ExportOwnWalk(TModule& kernel32, bool withSnapshot = true)
{
    if (withSnapshot)
        kernel32.Export("CreateToolhelp32Snapshot", ToProc(&CreateToolhelp32Snapshot));
    kernel32.Export("Process32First", ToProc(&OwnFirst));
    kernel32.Export("Process32Next", ToProc(&OwnNext));
}

// Every test starts with the plain walk over its own children.
class OwnWalk : public ::testing::Test {
protected:
    void SetUp() override { gAppendUnopenable = false; }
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
