#include "FileOps.h"

#include "Errors.h"

#include <cerrno>
#include <fcntl.h>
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

std::optional<std::string> ReadWholeFile(const std::string& path)
{
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd)
        return std::nullopt;
    std::string text;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd.Get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return std::nullopt;
        }
        if (n == 0)
            return text;
        text.append(buffer, static_cast<std::size_t>(n));
    }
}

bool WriteWholeFile(const std::string& path, const std::string& bytes)
{
    UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (!fd) {
        SetLastErrorFromErrno();
        return false;
    }
    std::size_t done = 0;
    int err = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd.Get(), bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            err = n < 0 ? errno : ENOSPC;
            break;
        }
        done += std::size_t(n);
    }
    if (err == 0 && ::fsync(fd.Get()) != 0)
        err = errno;
    if (const int closeErr = CloseChecked(fd); err == 0)
        err = closeErr;
    if (err != 0) {
        ::unlink(path.c_str());
        SetLastError(ErrorFromErrno(err));
        return false;
    }
    return true;
}

bool ReplaceFile(const std::string& from, const std::string& to)
{
    if (::rename(from.c_str(), to.c_str()) != 0) {
        SetLastErrorFromErrno();
        return false;
    }
    return true;
}

} // namespace platform
