#include "TUpdateCheck.h"

#include "THttpClient.h"
#include "UpdateDescriptor.h"
#include "hardening/ParseCountList.h"
#include "hardening/ScriptDeployment.h"
#include "platform/Exceptions.h"
#include "platform/FileOps.h"
#include "platform/Files.h"
#include "update/HttpText.h"

#include <QByteArray>
#include <QCryptographicHash>

#include <cstdio>
#include <new>
#include <stdexcept>

namespace {

const QString kBusyText = QStringLiteral("正在执行另一个任务，请稍候......");
const QString kFailedText = QStringLiteral("无法连接到服务器，更新版本失败！");
const char* const kLogPrefix = "获取配置错误:";
// Both limits, set before every request.
constexpr int kTimeout = 10000;

// Marks the check as under way for as long as it is in scope.
class TBusyScope {
public:
    explicit TBusyScope(bool& flag) : FFlag(flag) { FFlag = true; }
    ~TBusyScope() { FFlag = false; }

private:
    bool& FFlag;
};

std::string Sha256Hex(const std::string& bytes)
{
    return QCryptographicHash::hash(QByteArrayView(bytes.data(), qsizetype(bytes.size())), QCryptographicHash::Sha256)
        .toHex()
        .toStdString();
}

} // namespace

// A downloaded file not yet in place: removed unless it has been moved to its name.
class TPendingFile {
public:
    explicit TPendingFile(std::string path) : Path(std::move(path)) {}
    ~TPendingFile()
    {
        if (!Moved)
            std::remove(Path.c_str());
    }
    std::string Path;
    bool Moved = false;
};

TUpdateCheck::TUpdateCheck(TFace& face, TConfig& config, THttpClient& http, std::vector<std::string> baseUrls,
                           std::string programDir, std::string scriptDir)
    : FFace(face), FConfig(config), FHttp(http), FBaseUrls(std::move(baseUrls)), FProgramDir(std::move(programDir)),
      FScriptDir(std::move(scriptDir))
{
}

void TUpdateCheck::Get(const std::string& url, std::string& body)
{
    FHttp.ConnectTimeout = kTimeout;
    FHttp.ReadTimeout = kTimeout;
    try {
        FHttp.Get(url, body);
    } catch (const std::bad_alloc&) {
        throw platform::Exception("Out of memory.");
    } catch (const std::length_error&) {
        throw platform::Exception("Out of memory.");
    }
}

std::string TUpdateCheck::Fetch(const std::string& fileName, std::string* firstFailure)
{
    std::string body;
    try {
        Get(FBaseUrls.at(0) + fileName, body);
        return body;
    } catch (const platform::Exception& failure) {
        if (firstFailure)
            *firstFailure = failure.Message();
        if (FBaseUrls.size() > 1) {
            try {
                body.clear();
                Get(FBaseUrls[1] + fileName, body);
                return body;
            } catch (const platform::Exception&) {
                // The second address's failure is not the one reported.
            }
        }
        throw;
    }
}

bool TUpdateCheck::FetchUpdateText(const std::string& fileName, std::vector<std::string>& lines)
{
    std::string failure;
    try {
        const std::string body = Fetch(fileName, &failure);
        if (!failure.empty())
            FFace.AppendLog(kLogPrefix + failure); // the first address failed, a second served
        lines = SplitBodyLines(body);
        return true;
    } catch (const platform::Exception&) {
        FFace.AppendLog(kLogPrefix + failure);
        return false;
    }
}

bool TUpdateCheck::DownloadUpdateFile(const std::string& fileName, const std::string& destination,
                                      const std::string& sha256, std::string& failure)
{
    std::string body;
    try {
        body = Fetch(fileName, nullptr);
    } catch (const platform::Exception& error) {
        failure = error.Message();
        return false;
    }
    if (!sha256.empty() && Sha256Hex(body) != Lower(sha256)) {
        failure = fileName + ": the file does not match its published SHA-256 digest";
        return false;
    }
    if (!platform::WriteWholeFile(destination, body)) {
        failure = fileName + ": " + platform::SysErrorMessage(platform::GetLastError());
        return false;
    }
    return true;
}

void TUpdateCheck::Install(std::initializer_list<TPendingFile*> files, const std::string& steps,
                           const std::string& version)
{
    // The old packed files step aside, the new ones take their names, and writing
    // system.ini commits the whole. Any failure on the way puts everything back.
    struct TSwap {
        std::string Final;
        std::string Previous;
        bool HadOld = false;
        bool Swapped = false;
    };
    std::vector<TSwap> swaps;
    const auto putBack = [&swaps] {
        for (auto swap = swaps.rbegin(); swap != swaps.rend(); ++swap) {
            if (swap->Swapped)
                std::remove(swap->Final.c_str());
            if (swap->HadOld)
                platform::ReplaceFile(swap->Previous, swap->Final);
        }
    };
    const TRunState& state = FConfig.RunState();
    try {
        for (TPendingFile* file : files) {
            TSwap swap;
            swap.Final = file->Path.substr(0, file->Path.size() - std::string(".download").size());
            swap.Previous = swap.Final + ".previous";
            swap.HadOld = platform::FileExists(swap.Final);
            if (swap.HadOld && !platform::ReplaceFile(swap.Final, swap.Previous))
                platform::RaiseLastOSError();
            swaps.push_back(swap);
            if (!platform::ReplaceFile(file->Path, swap.Final))
                platform::RaiseLastOSError();
            swaps.back().Swapped = true;
            file->Moved = true;
        }
        try {
            FConfig.SaveUpdate(steps, version);
        } catch (...) {
            // Steps may have been written before ClientVersion failed: the old pair goes back.
            try {
                FConfig.SaveUpdate(state.StepsText, state.StoredVersion);
            } catch (const platform::Exception&) {
            }
            throw;
        }
    } catch (...) {
        putBack();
        throw;
    }
    for (const TSwap& swap : swaps)
        if (swap.HadOld)
            std::remove(swap.Previous.c_str());
}

void TUpdateCheck::Fail(const std::string& reason)
{
    if (!reason.empty())
        FFace.AppendLog(kLogPrefix + reason);
    FFace.SetStatusText(kFailedText);
}

void TUpdateCheck::BtnChkUpdateClick()
{
    TRunState& state = FConfig.RunState();
    // One thing at a time: the check would delete the scripts a running item uses, and the
    // HTTP client serves one request at a time.
    if (FBusy || state.Busy != 0) {
        FFace.SetStatusText(kBusyText);
        return;
    }
    TBusyScope busy(FBusy);

    FFace.SetStatusText(QStringLiteral("检测版本更新......"));
    std::vector<std::string> lines;
    FetchUpdateText("Version.inf", lines);
    if (lines.empty()) {
        Fail({});
        return;
    }

    // Only a descriptor counts as one: an HTML page or an empty line changes nothing.
    const std::optional<std::string> version = DescriptorValue(lines, "ClientVersion");
    if (!version) {
        Fail("Version.inf is not an update descriptor: it has no ClientVersion line");
        return;
    }
    const std::string steps = DescriptorValue(lines, "Steps").value_or(std::string());
    if (!steps.empty()) {
        std::int32_t counts[TRunState::ItemCount] = {};
        try {
            ParseCountList(steps, counts);
        } catch (const platform::Exception& error) {
            Fail("Steps of Version.inf: " + error.Message());
            return;
        }
    }

    if (*version == state.StoredVersion) {
        state.StepsText = steps;
        FFace.SetStatusText(QStringLiteral("当前版本为最新版本......"));
        return;
    }

    FFace.SetStatusText(QStringLiteral("正在更新版本......"));
    TPendingFile batch(FProgramDir + ScriptFiles::PackedBatch + ".download");
    TPendingFile companion(FProgramDir + ScriptFiles::PackedCompanion + ".download");
    std::string failure;
    if (!DownloadUpdateFile(ScriptFiles::PackedBatch, batch.Path, DescriptorValue(lines, "SystemSha256").value_or(""),
                            failure) ||
        !DownloadUpdateFile(ScriptFiles::PackedCompanion, companion.Path,
                            DescriptorValue(lines, "OutPutSha256").value_or(""), failure)) {
        Fail(failure);
        return;
    }

    Install({&batch, &companion}, steps, *version);

    state.StepsText = steps;
    if (!steps.empty())
        ParseCountList(steps, state.ItemStepCounts);
    if (!FScriptDir.empty())
        DeleteScripts(FScriptDir);
    state.StoredVersion = *version;
    FFace.SetVersionText(*version);
    FFace.SetStatusText(QStringLiteral("更新版本成功！"));
}
