#include "FileOps.h"

#include "Errors.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

bool DirectoryExists(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int CloseChecked(UniqueFd& fd)
{
    if (!fd)
        return EBADF;
    // The descriptor is gone after close() whatever it returns, so EINTR is not retried
    // and not reported: only a real error (EIO, ENOSPC, EDQUOT ...) counts.
    const int rc = ::close(fd.Release());
    return (rc == 0 || errno == EINTR) ? 0 : errno;
}

int InOutErrorFromErrno(int err, const std::string& path)
{
    if (err == ENOENT && !path.empty()) {
        const auto slash = path.find_last_of('/');
        const std::string dir = slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
        if (!DirectoryExists(dir))
            return static_cast<int>(ERROR_PATH_NOT_FOUND);
    }
    if (err == EFBIG)
        return 101;
    const DWORD code = ErrorFromErrno(err);
    if (code == ERROR_DISK_FULL)
        return 101;
    return static_cast<int>(code);
}

} // namespace platform
