#include "TUpdateCheck.h"

#include "MinisignFormat.h"
#include "MinisignVerify.h"
#include "THttpClient.h"
#include "UpdateDescriptor.h"
#include "config/ParseCountList.h"
#include "config/ScriptDeployment.h"
#include "platform/Exceptions.h"
#include "platform/FileOps.h"
#include "platform/Files.h"
#include "platform/AsciiText.h"

#include <QByteArray>
#include <QCryptographicHash>

#include <cstdio>
#include <new>
#include <stdexcept>

namespace update {

using config::TConfig;
using config::TFace;
using config::TRunState;

namespace {

using platform::ascii::Lower;

const QString kBusyText = QStringLiteral("正在执行另一个任务，请稍候......");
const QString kFailedText = QStringLiteral("无法连接到服务器，更新版本失败！");
const char* const kLogPrefix = "获取配置错误:";
const char* const kSignaturePrefix = "更新签名无效:";
const std::string kDescriptor = "Version.inf";
const std::string kSignature = kDescriptor + ".minisig";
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

bool IsSha256Hex(const std::string& text)
{
    return text.size() == 64 && text.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
}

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
                           std::string programDir, std::string scriptDir, std::string publicKey)
    : FFace(face), FConfig(config), FHttp(http), FBaseUrls(std::move(baseUrls)), FProgramDir(std::move(programDir)),
      FScriptDir(std::move(scriptDir)), FPublicKey(std::move(publicKey))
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

std::string TUpdateCheck::Fetch(const std::string& fileName, std::string* firstFailure, std::size_t* server)
{
    std::string body;
    try {
        Get(FBaseUrls.at(0) + fileName, body);
        if (server)
            *server = 0;
        return body;
    } catch (const platform::Exception& failure) {
        if (firstFailure)
            *firstFailure = failure.Message();
        if (FBaseUrls.size() > 1) {
            try {
                body.clear();
                Get(FBaseUrls[1] + fileName, body);
                if (server)
                    *server = 1;
                return body;
            } catch (const platform::Exception&) {
                // The second address's failure is not the one reported.
            }
        }
        throw;
    }
}

bool TUpdateCheck::FetchUpdateText(const std::string& fileName, std::string& body, std::size_t& server)
{
    std::string failure;
    try {
        body = Fetch(fileName, &failure, &server);
        if (!failure.empty())
            FFace.AppendLog(kLogPrefix + failure); // the first address failed, a second served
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
    if (Sha256Hex(body) != Lower(sha256)) {
        failure = fileName + ": the file does not match its published SHA-256 digest";
        return false;
    }
    // Beside the packed file it will replace, in one piece or not at all.
    if (!platform::ReplaceFileAtomically(destination, body, nullptr, 0644)) {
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
                platform::RaiseLastOSError(swap.Final);
            swaps.push_back(swap);
            if (!platform::ReplaceFile(file->Path, swap.Final))
                platform::RaiseLastOSError(swap.Final);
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

void TUpdateCheck::VerifyDescriptor(const std::string& descriptor, std::size_t server)
{
    // The key first: a tool built with a broken key says so, whatever the server sends.
    TMinisignPublicKey key;
    try {
        key = ReadMinisignPublicKey(FPublicKey);
    } catch (const platform::Exception& error) {
        throw platform::Exception("the update key built into the tool is " + error.Message());
    }
    // Same server, and with the connection kept, the same connection.
    std::string signature;
    try {
        Get(FBaseUrls.at(server) + kSignature, signature);
    } catch (const platform::Exception& error) {
        throw platform::Exception(kSignature + ": " + error.Message());
    }
    try {
        VerifyMinisign(key, ReadMinisignSignature(signature), descriptor);
    } catch (const platform::Exception& error) {
        throw platform::Exception(kSignature + ": " + error.Message());
    }
}

void TUpdateCheck::Fail(const char* prefix, const std::string& reason)
{
    if (!reason.empty())
        FFace.AppendLog(prefix + reason);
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
    std::string descriptor;
    std::size_t server = 0;
    // A failed fetch has been logged; an empty body is no descriptor, and says nothing.
    if (!FetchUpdateText(kDescriptor, descriptor, server) || SplitBodyLines(descriptor).empty()) {
        Fail(kLogPrefix, {});
        return;
    }
    // Not one value is read before the signature holds.
    try {
        VerifyDescriptor(descriptor, server);
    } catch (const platform::Exception& error) {
        Fail(kSignaturePrefix, error.Message());
        return;
    }
    const std::vector<std::string> lines = SplitBodyLines(descriptor);

    // Only a descriptor counts as one: an HTML page or an empty line changes nothing.
    const std::optional<std::string> version = DescriptorValue(lines, "ClientVersion");
    if (!version) {
        Fail(kLogPrefix, "Version.inf is not an update descriptor: it has no ClientVersion line");
        return;
    }
    // The signature reaches the packed files only through their digests.
    const std::string batchSha = DescriptorValue(lines, "SystemSha256").value_or(std::string());
    const std::string companionSha = DescriptorValue(lines, "OutPutSha256").value_or(std::string());
    for (const auto& [key, digest] : {std::pair{"SystemSha256", &batchSha}, std::pair{"OutPutSha256", &companionSha}}) {
        if (!IsSha256Hex(*digest)) {
            Fail(kSignaturePrefix, std::string("Version.inf gives no ") + key +
                                       " (64 hex digits), so its signature does not cover the packed files");
            return;
        }
    }
    const std::string steps = DescriptorValue(lines, "Steps").value_or(std::string());
    if (!steps.empty()) {
        std::int32_t counts[TRunState::ItemCount] = {};
        try {
            config::ParseCountList(steps, counts);
        } catch (const platform::Exception& error) {
            Fail(kLogPrefix, "Steps of Version.inf: " + error.Message());
            return;
        }
    }

    // Both values go to system.ini (Steps also when the version is the same, at shut-down):
    // one that would come back cut at the next start would make every later check install
    // again, or every start fail on its step counts.
    for (const auto& [key, value] : {std::pair{"ClientVersion", &*version}, std::pair{"Steps", &steps}}) {
        if (!TConfig::ReadsBackWhole(*value)) {
            Fail(kLogPrefix, std::string(key) + " of Version.inf is " + std::to_string(value->size())
                                 + " bytes long; system.ini holds " + std::to_string(TConfig::MaxValueSize)
                                 + " at most");
            return;
        }
    }

    if (*version == state.StoredVersion) {
        state.StepsText = steps;
        FFace.SetStatusText(QStringLiteral("当前版本为最新版本......"));
        return;
    }

    FFace.SetStatusText(QStringLiteral("正在更新版本......"));
    TPendingFile batch(FProgramDir + config::ScriptFiles::PackedBatch + ".download");
    TPendingFile companion(FProgramDir + config::ScriptFiles::PackedCompanion + ".download");
    std::string failure;
    if (!DownloadUpdateFile(config::ScriptFiles::PackedBatch, batch.Path, batchSha, failure) ||
        !DownloadUpdateFile(config::ScriptFiles::PackedCompanion, companion.Path, companionSha, failure)) {
        Fail(kLogPrefix, failure);
        return;
    }

    Install({&batch, &companion}, steps, *version);

    state.StepsText = steps;
    if (!steps.empty())
        config::ParseCountList(steps, state.ItemStepCounts);
    if (!FScriptDir.empty())
        config::DeleteScripts(FScriptDir);
    state.StoredVersion = *version;
    FFace.SetVersionText(*version);
    FFace.SetStatusText(QStringLiteral("更新版本成功！"));
}

} // namespace update
