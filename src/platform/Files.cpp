/*
 * Answers the tool's questions about its own location, the script directory and root rights, and
 * does the few file operations it needs, each setting the last error either from errno or to
 * ERROR_SUCCESS.
 */
#include "Files.h"

#include "Exceptions.h"

#include <cerrno>
#include <climits>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

std::string GetProgramDirectory()
{
    std::string path(PATH_MAX, '\0');
    for (;;) {
        const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
        if (n < 0)
            RaiseLastOSError(SetLastErrorFromErrno());
        // readlink adds no NUL and silently cuts the path at the buffer size, so only a count
        // below the size proves the whole path fit; with a 4096-byte buffer, a result of 4096
        // retries with 8192.
        if (static_cast<size_t>(n) < path.size()) {
            path.resize(static_cast<size_t>(n));
            break;
        }
        path.resize(path.size() * 2); // cut short: the path is longer than we guessed
    }
    // A replaced executable reads as "/dir/name (deleted)"; its directory is still right.
    return path.substr(0, path.rfind('/') + 1);
}

std::string GetSystemDirectoryA(DWORD size)
{
    static const std::string directory = "/usr/local/sbin";
    // The fifteen characters plus a NUL need size 16 or more; 15 fails.
    if (directory.size() + 1 > size) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return std::string();
    }
    SetLastError(ERROR_SUCCESS);
    return directory;
}

bool RunsAsAdministrator()
{
    return ::geteuid() == 0;
}

bool FileExists(const std::string& fileName)
{
    struct stat st {};
    return ::stat(fileName.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool DeleteFileA(const std::string& fileName)
{
    if (::unlink(fileName.c_str()) != 0) {
        SetLastErrorFromErrno();
        return false;
    }
    SetLastError(ERROR_SUCCESS);
    return true;
}

bool SetCurrentDirectoryA(const std::string& directory)
{
    if (::chdir(directory.c_str()) != 0) {
        SetLastErrorFromErrno();
        return false;
    }
    SetLastError(ERROR_SUCCESS);
    return true;
}

void ChDir(const std::string& directory)
{
    if (!SetCurrentDirectoryA(directory))
        throw EInOutError(static_cast<int>(GetLastError()));
}

} // namespace platform
