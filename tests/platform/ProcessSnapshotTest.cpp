// The process snapshot over /proc, process handles on pidfds, and the module table.

#include "common/ProgramCopies.h"

#include "platform/FileOps.h"
#include "platform/ModuleTable.h"
#include "platform/ProcessHandle.h"
#include "platform/ProcessSnapshot.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <optional>

using namespace platform;
using namespace platform::kernel32;

namespace {

std::vector<PROCESSENTRY32> TakeSnapshot(DWORD flags = TH32CS_SNAPPROCESS)
{
    TUniqueHandle snap(CreateToolhelp32Snapshot(flags, 0));
    EXPECT_NE(snap, nullptr);
    std::vector<PROCESSENTRY32> entries;
    PROCESSENTRY32 entry {};
    entry.dwSize = sizeof entry;
    for (bool more = Process32First(snap.get(), &entry); more; more = Process32Next(snap.get(), &entry))
        entries.push_back(entry);
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
    return entries;
}

std::optional<PROCESSENTRY32> Find(const std::vector<PROCESSENTRY32>& entries, pid_t pid)
{
    for (const auto& e : entries)
        if (e.th32ProcessID == static_cast<DWORD>(pid))
            return e;
    return std::nullopt;
}

} // namespace

TEST(ProcessSnapshot, ImageNameIsTheExecutablesFileNameNotArgv0NorTheCutComm)
{
    TProgramCopies copies;
    // Longer than the 15 bytes comm keeps, and started with a misleading argv[0].
    const std::string name = "a-rather-long-program-name.exe";
    const pid_t child = copies.Start(name, "decoy");

    const auto entries = TakeSnapshot();
    const auto entry = Find(entries, child);
    ASSERT_TRUE(entry);
    EXPECT_STREQ(entry->szExeFile, name.c_str());
    EXPECT_EQ(entry->th32ParentProcessID, static_cast<DWORD>(::getpid()));
    EXPECT_GE(entry->cntThreads, 1u);
    EXPECT_EQ(entry->dwSize, sizeof(PROCESSENTRY32));

    const auto self = Find(entries, ::getpid());
    ASSERT_TRUE(self);
    EXPECT_EQ(self->szExeFile, std::filesystem::read_symlink("/proc/self/exe").filename().string());
}

// The numbers of /proc/<pid>/stat come after the command name, which may hold blanks and
// parentheses of its own that look like the fields after it.
TEST(ProcessSnapshot, NumbersAreReadAfterACommandNameThatLooksLikeFields)
{
    TProgramCopies copies;
    const std::string name = "x) R 1 1 (y";
    const pid_t child = copies.Start(name, name);

    const auto entry = Find(TakeSnapshot(), child);
    ASSERT_TRUE(entry);
    EXPECT_STREQ(entry->szExeFile, name.c_str());
    EXPECT_EQ(entry->th32ParentProcessID, static_cast<DWORD>(::getpid()));
    EXPECT_EQ(entry->cntThreads, 1u);
    const auto started = ProcessStartTime(child);
    ASSERT_TRUE(started);
    EXPECT_GE(*started, ProcessStartTime(::getpid()).value());
}

// Where no executable can be seen (kernel threads), the name is the command name, as the
// comm file gives it.
TEST(ProcessSnapshot, WithoutAnExecutableTheNameIsTheCommandName)
{
    int compared = 0;
    for (const PROCESSENTRY32& entry : TakeSnapshot()) {
        const std::string dir = "/proc/" + std::to_string(entry.th32ProcessID);
        std::error_code noExe;
        (void)std::filesystem::read_symlink(dir + "/exe", noExe);
        if (!noExe)
            continue;
        auto comm = ReadWholeFile(dir + "/comm");
        if (!comm)
            continue; // ended meanwhile
        while (!comm->empty() && comm->back() == '\n')
            comm->pop_back();
        EXPECT_EQ(entry.szExeFile, *comm) << dir;
        ++compared;
    }
    if (compared == 0)
        GTEST_SKIP() << "no process without a visible executable (no kernel threads in this namespace)";
}

TEST(ProcessSnapshot, RecordSizeAndFlagsAreHonoured)
{
    TUniqueHandle snap(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    PROCESSENTRY32 entry {};
    entry.dwSize = sizeof entry - 1;
    EXPECT_FALSE(Process32First(snap.get(), &entry));
    EXPECT_EQ(GetLastError(), ERROR_BAD_LENGTH);

    // Without the process flag the snapshot holds no processes.
    EXPECT_TRUE(TakeSnapshot(0).empty());

    // A handle that is not a snapshot is refused.
    EXPECT_FALSE(Process32First(nullptr, &entry));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(ProcessSnapshot, EnvironmentValueAndStartTimeOfAProcess)
{
    TProgramCopies copies;
    const pid_t child = copies.Start("env.exe", {}, std::vector<std::string>{"A=1", "XH_MARK=12.34", "EMPTY=", "XH_MARK_LONGER=9"});
    struct Case {
        const char* name;
        std::optional<std::string> value;
    } cases[] = {
        {"XH_MARK", "12.34"},
        {"XH_MARK_LONGER", "9"},
        {"EMPTY", ""},
        {"A", "1"},
        {"XH_MAR", std::nullopt}, // a prefix of a name is not the name
        {"PATH", std::nullopt},   // ours, not the child's
    };
    // The environment shows only once the exec has set it up, a moment after the executable.
    for (int i = 0; i < 2000 && !ProcessEnvironmentValue(child, "A"); ++i)
        ::usleep(1000);
    for (const auto& c : cases)
        EXPECT_EQ(ProcessEnvironmentValue(child, c.name), c.value) << c.name;

    // The start time names the process: it stays the same while the process runs, a process
    // started later has one no earlier, and a process that has gone has none.
    const auto started = ProcessStartTime(child);
    ASSERT_TRUE(started);
    EXPECT_EQ(ProcessStartTime(child), started);
    EXPECT_LE(ProcessStartTime(::getpid()).value(), *started);
    copies.Stop(child);
    EXPECT_EQ(ProcessStartTime(child), std::nullopt);
    EXPECT_EQ(ProcessEnvironmentValue(child, "A"), std::nullopt);
}

TEST(ProcessHandle, TerminateEndsTheProcessWithSigkill)
{
    TProgramCopies copies;
    const pid_t child = copies.Start("victim.exe");
    TUniqueHandle process(OpenProcess(PROCESS_TERMINATE, false, static_cast<DWORD>(child)));
    ASSERT_NE(process, nullptr);
    EXPECT_EQ(GetProcessId(process.get()), static_cast<DWORD>(child));
    EXPECT_EQ(WaitForSingleObject(process.get(), 0), WAIT_TIMEOUT);
    EXPECT_TRUE(TerminateProcess(process.get(), 0));
    EXPECT_EQ(WaitForSingleObject(process.get(), INFINITE), WAIT_OBJECT_0);
    EXPECT_TRUE(copies.WaitKilled(child));
}

TEST(ProcessHandle, HandleNeverReachesAProcessAfterItsOwnHasGone)
{
    TProgramCopies copies;
    const pid_t child = copies.Start("gone.exe");
    TUniqueHandle process(OpenProcess(PROCESS_TERMINATE, false, static_cast<DWORD>(child)));
    ASSERT_NE(process, nullptr);
    copies.Stop(child); // ended and reaped: its id is free to be given to another process
    EXPECT_FALSE(TerminateProcess(process.get(), 0));
}

TEST(ProcessHandle, AccessIsCheckedAndUnknownIdsAreRefused)
{
    TProgramCopies copies;
    const pid_t child = copies.Start("kept.exe");
    TUniqueHandle weak(OpenProcess(0, false, static_cast<DWORD>(child)));
    ASSERT_NE(weak, nullptr);
    EXPECT_FALSE(TerminateProcess(weak.get(), 0));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_TRUE(TProgramCopies::Running(child));

    EXPECT_EQ(OpenProcess(PROCESS_TERMINATE, false, 0), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(OpenProcess(PROCESS_TERMINATE, false, 0x3ffffff0u), nullptr); // above any pid_max
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(ModuleTable, SystemKernel32ExportsTheSnapshotFunctions)
{
    for (const char* name : {"kernel32.dll", "KERNEL32.DLL", "Kernel32"}) {
        HMODULE module = GetModuleHandleA(name);
        ASSERT_NE(module, nullptr) << name;
        EXPECT_EQ(GetProcAddress(module, "CreateToolhelp32Snapshot"), ToProc(&CreateToolhelp32Snapshot));
        EXPECT_EQ(GetProcAddress(module, "Process32First"), ToProc(&Process32First));
        EXPECT_EQ(GetProcAddress(module, "Process32Next"), ToProc(&Process32Next));
    }
    HMODULE kernel32 = GetModuleHandleA("kernel32.dll");
    // Entry point names are exact, and functions this system lacks are not there.
    EXPECT_EQ(GetProcAddress(kernel32, "createtoolhelp32snapshot"), nullptr);
    EXPECT_EQ(GetProcAddress(kernel32, "Heap32ListFirst"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
    EXPECT_EQ(GetModuleHandleA("user32.dll"), nullptr);
    EXPECT_EQ(GetProcAddress(nullptr, "CreateToolhelp32Snapshot"), nullptr);
}

TEST(ModuleTable, ModuleHandlesStayValidAsTheTableGrows)
{
    TModuleTable table;
    TModule& first = table.Add("kernel32.dll");
    HMODULE handle = table.GetModuleHandleA("kernel32.dll");
    for (int i = 0; i < 100; ++i)
        table.Add("extra" + std::to_string(i) + ".dll");
    EXPECT_EQ(table.GetModuleHandleA("KERNEL32"), handle);
    EXPECT_EQ(&table.Add("Kernel32.DLL"), &first); // adding again gives the same module
    first.Export("Process32First", ToProc(&Process32First));
    EXPECT_EQ(GetProcAddress(handle, "Process32First"), ToProc(&Process32First));
    first.Export("Process32First", nullptr);
    EXPECT_EQ(GetProcAddress(handle, "Process32First"), nullptr);
}

TEST(FileOps, InOutErrorCodesOfFileOperations)
{
    const std::string existingDir = std::filesystem::temp_directory_path().string() + "/";
    struct Case {
        int err;
        std::string path;
        int code;
    } cases[] = {
        {ENOENT, existingDir + "xh-no-such-file", 2},
        {ENOENT, existingDir + "xh-no-such-dir/file", 3}, // a directory on the way is missing
        {ENOTDIR, existingDir + "file/below-a-file", 3},
        {EACCES, "", 5},
        {EPERM, "", 5},
        {EISDIR, "", 5},
        {EMFILE, "", 4},
        {ENOSPC, "", 101},
        {EDQUOT, "", 101},
        {EFBIG, "", 101}, // the file size limit reached is a full disk for the writer
        {EROFS, "", 19},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InOutErrorFromErrno(c.err, c.path), c.code) << "errno " << c.err << " " << c.path;
}
