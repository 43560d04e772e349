#include "FileOps.h"

#include "Errors.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// The directory part of path with its trailing '/', or "./" for a bare name.
std::string DirectoryOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

// Creates a new, empty temporary file beside `target`; sets errno on failure.
UniqueFd CreateTempBeside(const std::string& target, mode_t mode, std::string& tempName)
{
    const std::size_t slash = target.rfind('/');
    const std::string dir = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    static thread_local std::mt19937_64 random{std::random_device{}()};
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[20];
        std::snprintf(suffix, sizeof suffix, "%012llx", static_cast<unsigned long long>(random() & 0xFFFFFFFFFFFFull));
        tempName = dir + "." + base + "." + suffix + ".tmp";
        UniqueFd fd(::open(tempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
        if (fd || errno != EEXIST)
            return fd;
    }
    return UniqueFd();
}

bool Fail(int err)
{
    SetLastError(ErrorFromErrno(err));
    return false;
}

} // namespace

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
    if (err == ENOENT && !path.empty() && !DirectoryExists(DirectoryOf(path)))
        return static_cast<int>(ERROR_PATH_NOT_FOUND);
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

int WriteAll(int fd, std::string_view bytes, std::size_t* written)
{
    std::size_t done = 0;
    int err = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            err = n < 0 ? errno : ENOSPC;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    if (written)
        *written = done;
    return err;
}

bool ReplaceFileAtomically(const std::string& path, std::string_view bytes, const struct stat* like,
                           mode_t createMode)
{
    std::string tempName;
    UniqueFd fd = CreateTempBeside(path, createMode, tempName);
    if (!fd)
        return Fail(errno);
    const auto abandon = [&](int err) {
        fd.Reset();
        ::unlink(tempName.c_str());
        return Fail(err);
    };
    if (like) {
        // The owner first: changing it clears set-id bits that the mode then restores.
        if (::fchown(fd.Get(), like->st_uid, like->st_gid) != 0) {
            // Only root may give a file away; anyone else keeps the old mode bits at least,
            // so a refused change of owner is not a failed write. (A cast to void would not
            // quiet the unused-result warning of a fortified build.)
        }
        if (::fchmod(fd.Get(), like->st_mode & 07777) != 0)
            return abandon(errno);
    }
    // fsync reports every deferred write error, so closing afterwards has nothing left to say.
    if (const int err = WriteAll(fd.Get(), bytes))
        return abandon(err);
    if (::fsync(fd.Get()) != 0)
        return abandon(errno);
    fd.Reset();
    if (::rename(tempName.c_str(), path.c_str()) != 0) {
        const int err = errno;
        ::unlink(tempName.c_str());
        return Fail(err);
    }

    // Make the rename itself durable. The new file is in place already, so a failure here
    // is not reported as a failed write.
    if (UniqueFd dirFd(::open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)); dirFd)
        (void)::fsync(dirFd.Get());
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
