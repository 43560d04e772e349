#include "ProcessSnapshot.h"

#include "Decimal.h"
#include "FileOps.h"

#include "UniqueFd.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace platform::kernel32 {

namespace {

class TSnapshot : public THandleObject {
public:
    std::vector<PROCESSENTRY32> Entries;
    std::size_t Next = 0;
};

struct TDirCloser {
    void operator()(DIR* dir) const noexcept { ::closedir(dir); }
};

std::optional<std::string> ExeFileName(const std::string& procDir)
{
    char target[4096];
    const ssize_t n = ::readlink((procDir + "/exe").c_str(), target, sizeof target - 1);
    if (n <= 0)
        return std::nullopt;
    std::string path(target, static_cast<std::size_t>(n));
    // A program whose file was replaced or removed while it runs keeps its old name.
    constexpr std::string_view deleted = " (deleted)";
    if (path.size() > deleted.size() && path.ends_with(deleted))
        path.resize(path.size() - deleted.size());
    const auto slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty())
        return std::nullopt;
    return name;
}

// The command name in a /proc/<pid>/stat text: from the first '(' to the last ')', since the
// name may itself hold parentheses.
std::optional<std::string> StatCommand(std::string_view stat)
{
    const auto open = stat.find('(');
    const auto close = stat.rfind(')');
    if (open == std::string_view::npos || close == std::string_view::npos || close <= open)
        return std::nullopt;
    return std::string(stat.substr(open + 1, close - open - 1));
}

// The executable's file name, or where there is none to see (kernel threads, processes of
// other users) the command name: from `stat` when the caller has read it already, else
// from the comm file.
std::optional<std::string> ImageNameIn(const std::string& procDir, const std::optional<std::string>& stat = std::nullopt)
{
    if (auto name = ExeFileName(procDir))
        return name;
    if (stat)
        return StatCommand(*stat);
    auto comm = ReadWholeFile(procDir + "/comm");
    if (!comm)
        return std::nullopt;
    while (!comm->empty() && comm->back() == '\n')
        comm->pop_back();
    return comm;
}

// Field `field` of a /proc/<pid>/stat text, counted as proc(5) counts them (the state is
// field 3), as a number; none when it is missing or not a number. The command name before
// them sits in parentheses and may itself hold blanks and parentheses, so the count starts
// after the last ')'. Read in place: the walks at start-up read this for every process.
std::optional<std::uint64_t> StatNumber(std::string_view stat, std::size_t field)
{
    const auto close = stat.rfind(')');
    if (close == std::string_view::npos)
        return std::nullopt;
    std::size_t pos = close + 1;
    for (std::size_t number = 3; pos < stat.size(); ++number) {
        while (pos < stat.size() && stat[pos] == ' ')
            ++pos;
        const std::size_t end = std::min(stat.find(' ', pos), stat.size());
        if (number == field) {
            std::uint64_t value = 0;
            if (!ParseDigits(stat.substr(pos, end - pos), value))
                return std::nullopt;
            return value;
        }
        pos = end;
    }
    return std::nullopt;
}

// Field numbers of /proc/<pid>/stat.
constexpr std::size_t StatParent = 4;
constexpr std::size_t StatThreads = 20;
constexpr std::size_t StatStartTime = 22;

void ReadStat(std::string_view stat, PROCESSENTRY32& entry)
{
    if (const auto parent = StatNumber(stat, StatParent))
        entry.th32ParentProcessID = static_cast<DWORD>(*parent);
    if (const auto threads = StatNumber(stat, StatThreads))
        entry.cntThreads = static_cast<DWORD>(*threads);
}

bool IsPidName(const char* name)
{
    if (*name == '\0')
        return false;
    for (const char* p = name; *p; ++p)
        if (*p < '0' || *p > '9')
            return false;
    return true;
}

// The ids /proc lists; none, with errno set, when /proc cannot be read.
std::optional<std::vector<pid_t>> ListProcessIds()
{
    std::unique_ptr<DIR, TDirCloser> dir(::opendir("/proc"));
    if (!dir)
        return std::nullopt;
    std::vector<pid_t> ids;
    while (const dirent* ent = ::readdir(dir.get()))
        if (IsPidName(ent->d_name))
            ids.push_back(static_cast<pid_t>(std::strtol(ent->d_name, nullptr, 10)));
    return ids;
}

bool CopyEntry(TSnapshot& snap, PROCESSENTRY32* entry)
{
    if (entry == nullptr || entry->dwSize < sizeof(PROCESSENTRY32)) {
        SetLastError(ERROR_BAD_LENGTH);
        return false;
    }
    if (snap.Next >= snap.Entries.size()) {
        SetLastError(ERROR_NO_MORE_FILES);
        return false;
    }
    const DWORD size = entry->dwSize;
    *entry = snap.Entries[snap.Next++];
    entry->dwSize = size;
    return true;
}

} // namespace

std::vector<pid_t> ProcessIds()
{
    return ListProcessIds().value_or(std::vector<pid_t>());
}

std::optional<std::string> ProcessImageName(pid_t pid)
{
    return ImageNameIn("/proc/" + std::to_string(pid));
}

std::optional<std::uint64_t> ProcessStartTime(pid_t pid)
{
    const auto stat = ReadWholeFile("/proc/" + std::to_string(pid) + "/stat");
    return stat ? StatNumber(*stat, StatStartTime) : std::nullopt;
}

std::optional<std::string> ProcessEnvironmentValue(pid_t pid, std::string_view name)
{
    const auto environment = ReadWholeFile("/proc/" + std::to_string(pid) + "/environ");
    if (!environment)
        return std::nullopt;
    // NAME=value entries, each ended by a NUL.
    std::string_view rest = *environment;
    while (!rest.empty()) {
        const auto end = rest.find('\0');
        const std::string_view entry = rest.substr(0, end);
        if (entry.size() > name.size() && entry.starts_with(name) && entry[name.size()] == '=')
            return std::string(entry.substr(name.size() + 1));
        if (end == std::string_view::npos)
            break;
        rest.remove_prefix(end + 1);
    }
    return std::nullopt;
}

HANDLE CreateToolhelp32Snapshot(DWORD flags, DWORD /*processId*/)
{
    auto snap = std::make_unique<TSnapshot>();
    if (flags & TH32CS_SNAPPROCESS) {
        const auto ids = ListProcessIds();
        if (!ids) {
            SetLastErrorFromErrno();
            return nullptr;
        }
        for (const pid_t pid : *ids) {
            const std::string procDir = "/proc/" + std::to_string(pid);
            // stat first: it also holds the command name, so a process without a visible
            // executable costs no further file.
            const auto stat = ReadWholeFile(procDir + "/stat");
            const auto image = ImageNameIn(procDir, stat);
            if (!image)
                continue; // ended while we looked
            PROCESSENTRY32 entry {};
            entry.dwSize = sizeof(PROCESSENTRY32);
            entry.th32ProcessID = static_cast<DWORD>(pid);
            if (stat)
                ReadStat(*stat, entry);
            const std::size_t n = std::min(image->size(), sizeof entry.szExeFile - 1);
            std::memcpy(entry.szExeFile, image->data(), n);
            entry.szExeFile[n] = '\0';
            snap->Entries.push_back(entry);
        }
    }
    return snap.release();
}

bool Process32First(HANDLE snapshot, PROCESSENTRY32* entry)
{
    auto* snap = dynamic_cast<TSnapshot*>(snapshot);
    if (snap == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    snap->Next = 0;
    return CopyEntry(*snap, entry);
}

bool Process32Next(HANDLE snapshot, PROCESSENTRY32* entry)
{
    auto* snap = dynamic_cast<TSnapshot*>(snapshot);
    if (snap == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    return CopyEntry(*snap, entry);
}

} // namespace platform::kernel32
