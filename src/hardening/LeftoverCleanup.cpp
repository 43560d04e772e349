#include "LeftoverCleanup.h"

#include "console/OwnerMark.h"
#include "platform/AsciiText.h"
#include "platform/ProcessHandle.h"

#include <cstring>
#include <unistd.h>

namespace hardening {

using namespace platform::kernel32;

namespace {

// GBK: a byte 0x81 to 0xFE starts a double-byte character and takes the next byte with it.
bool IsLeadByte(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

std::string FileNamePart(const std::string& image)
{
    std::size_t start = 0;
    for (std::size_t i = 0; i < image.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(image[i]);
        if (IsLeadByte(c) && i + 1 < image.size()) {
            ++i; // its second byte is never a separator
            continue;
        }
        if (c == '/' || c == '\\' || c == ':')
            start = i + 1;
    }
    return image.substr(start);
}

} // namespace

bool ImageNameMatches(const std::string& image, const std::string& name)
{
    using platform::ascii::SameText;
    return SameText(FileNamePart(image), name) || SameText(image, name);
}

std::int32_t KillProcessByName(const std::string& name, TToolHelpBinding& binding)
{
    return KillProcessesByName({name}, binding).front();
}

std::vector<std::int32_t> KillProcessesByName(const std::vector<std::string>& names, TToolHelpBinding& binding)
{
    TUniqueHandle snapshot(binding.CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    PROCESSENTRY32 entry {};
    entry.dwSize = sizeof(PROCESSENTRY32);
    std::vector<std::int32_t> results(names.size(), 0);

    bool more = binding.Process32First(snapshot.get(), &entry);
    while (more) {
        const std::string image(entry.szExeFile, ::strnlen(entry.szExeFile, sizeof entry.szExeFile));
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (ImageNameMatches(image, names[i])) {
                TUniqueHandle process(OpenProcess(PROCESS_TERMINATE, false, entry.th32ProcessID));
                results[i] = process && TerminateProcess(process.get(), 0) ? 1 : 0;
            }
        }
        more = binding.Process32Next(snapshot.get(), &entry);
    }
    return results;
}

namespace {

// How long a process may take to end once it has been killed; one stuck in the kernel
// (a hung network file system) is not waited for longer.
constexpr platform::DWORD EndWait = 2000;

// One walk of the process list; the number of processes it ended. Only the ids are listed:
// the mark is all that is looked at, and on a server most processes have no name or
// numbers worth reading here.
int EndMarkedOrphans()
{
    const pid_t self = ::getpid();
    int ended = 0;
    for (const pid_t pid : platform::kernel32::ProcessIds()) {
        // Nearly every process carries no mark, and is not opened at all.
        if (pid == self || !console::ProcessOwnerMark(pid))
            continue;
        // The mark is read again once the handle is held: the handle keeps naming the process
        // whose mark was read then, or one that has gone, never another that took over its id
        // meanwhile.
        TUniqueHandle process(OpenProcess(PROCESS_TERMINATE, false, static_cast<platform::DWORD>(pid)));
        if (!process)
            continue;
        const auto mark = console::ProcessOwnerMark(pid);
        if (mark && !console::OwnerRunning(*mark) && TerminateProcess(process.get(), 0)) {
            // Gone before the next walk looks, so it is not taken for a new leftover.
            WaitForSingleObject(process.get(), EndWait);
            ++ended;
        }
    }
    return ended;
}

} // namespace

int EndLeftoverRuns()
{
    // A process caught in the middle of an exec shows no environment for a moment, so one
    // walk may miss it: there are always two. A leftover that keeps starting new ones is
    // caught once its starter is gone; the bound only keeps a pathological case from
    // holding up start-up.
    constexpr int MinWalks = 2;
    constexpr int MaxWalks = 8;
    int ended = 0;
    for (int walk = 0; walk < MaxWalks; ++walk) {
        const int now = EndMarkedOrphans();
        ended += now;
        if (now == 0 && walk + 1 >= MinWalks)
            break;
    }
    return ended;
}

} // namespace hardening
