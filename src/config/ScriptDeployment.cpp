/*
 * Unpacks the two packed files from the program directory into the script directory by subtracting
 * a fixed offset from every byte, and deletes the unpacked scripts again. DecodeFile does the byte
 * work through file descriptors and raises EInOutError on any system failure. DeployScripts runs
 * it for both files. DeployIfMissing, DeployAtStartUp, RemoveScripts and DeleteScripts decide,
 * from which files exist, when to unpack or delete.
 */
#include "ScriptDeployment.h"

#include "Face.h"
#include "platform/Exceptions.h"
#include "platform/FileOps.h"
#include "platform/Files.h"
#include "platform/UniqueFd.h"

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace config {

using platform::EInOutError;
using platform::InOutErrorFromErrno;
using platform::UniqueFd;

namespace {

constexpr std::size_t BlockSize = 64 * 1024;
constexpr unsigned char PackOffset = 35;

[[noreturn]] void RaiseInOut(int err, const std::string& path = {})
{
    throw EInOutError(InOutErrorFromErrno(err, path));
}

// One block of the source; 0 at its end.
std::size_t ReadBlock(int fd, unsigned char* buffer)
{
    for (;;) {
        // read is retried when a signal interrupts it; any other error raises with no path
        // attached.
        const ssize_t n = ::read(fd, buffer, BlockSize);
        if (n >= 0)
            return static_cast<std::size_t>(n);
        if (errno != EINTR)
            RaiseInOut(errno);
    }
}

} // namespace

void DecodeFile(const std::string& source, const std::string& destination)
{
    UniqueFd in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
    if (!in)
        RaiseInOut(errno, source);
    // The first block is read before the destination is made: a source that opens but
    // cannot be read (a directory) must not leave an empty script behind, nor empty an old one.
    const auto buffer = std::make_unique<unsigned char[]>(BlockSize);
    std::size_t n = ReadBlock(in.Get(), buffer.get());
    // Mode 0644 applies only when the file is created; O_TRUNC empties an existing one.
    UniqueFd out(::open(destination.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (!out)
        RaiseInOut(errno, destination);

    // Byte-wise in effect, a block at a time in practice.
    for (; n > 0; n = ReadBlock(in.Get(), buffer.get())) {
        for (std::size_t i = 0; i < n; ++i)
            buffer[i] = static_cast<unsigned char>(buffer[i] - PackOffset);
        if (const int err = platform::WriteAll(out.Get(), {reinterpret_cast<const char*>(buffer.get()), n}))
            RaiseInOut(err);
    }

    // Closing is checked, so an error the system reports only at close still raises.
    if (const int err = platform::CloseChecked(in))
        RaiseInOut(err);
    if (const int err = platform::CloseChecked(out))
        RaiseInOut(err);
}

void DeployScripts(const std::string& programDir, const std::string& scriptDir)
{
    DecodeFile(programDir + ScriptFiles::PackedCompanion, scriptDir + ScriptFiles::Companion);
    DecodeFile(programDir + ScriptFiles::PackedBatch, scriptDir + ScriptFiles::Batch);
}

bool DeployIfMissing(TFace& face, const std::string& programDir, const std::string& scriptDir)
{
    if (platform::FileExists(scriptDir + ScriptFiles::Batch))
        return true;
    if (!platform::FileExists(programDir + ScriptFiles::PackedCompanion)) {
        face.SetStatusText(QStringLiteral("请先检测更新，再执行指令！"));
        return false;
    }
    DeployScripts(programDir, scriptDir);
    return true;
}

void DeployAtStartUp(TFace& face, const std::string& programDir, const std::string& scriptDir)
{
    if (scriptDir.empty())
        return;
    // Fresh packed files always overwrite the scripts. DeployIfMissing then finds Main.bat and
    // returns at once; when OutPut.dll is absent, it sets the status line instead.
    if (platform::FileExists(programDir + ScriptFiles::PackedCompanion))
        DeployScripts(programDir, scriptDir);
    DeployIfMissing(face, programDir, scriptDir);
}

void RemoveScripts(const std::string& scriptDir)
{
    if (!platform::FileExists(scriptDir + ScriptFiles::Batch))
        return;
    platform::DeleteFileA(scriptDir + ScriptFiles::Companion);
    platform::DeleteFileA(scriptDir + ScriptFiles::Batch);
}

void DeleteScripts(const std::string& scriptDir)
{
    platform::DeleteFileA(scriptDir + ScriptFiles::Companion);
    platform::DeleteFileA(scriptDir + ScriptFiles::Batch);
}

} // namespace config
