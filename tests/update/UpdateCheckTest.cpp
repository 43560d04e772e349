// The update check against a real nginx and a scripted loopback peer, with a fake window
// face and its own program and script directories. Publications are signed in the test with
// the real minisign and a key pair of the test's own.

#include "TMinisignKeyPair.h"
#include "TNginxServer.h"
#include "TScriptedServer.h"
#include "common/FakeFace.h"
#include "common/HttpTestSupport.h"
#include "common/RowName.h"
#include "common/TempDir.h"

#include "config/TConfig.h"
#include "hardening/TItemRunner.h"
#include "console/TStdIORedirect.h"
#include "update/TAntiFreeze.h"
#include "update/TUpdateCheck.h"

#include <QCryptographicHash>
#include <QTimer>

#include <filesystem>
#include <optional>

using namespace update;
using config::TConfig;
using hardening::TItemRunner;

namespace fs = std::filesystem;

namespace {

::testing::Environment* const qtEnvironment = ::testing::AddGlobalTestEnvironment(new TQtEnvironment);

const std::string kBase = "/zelmoc_/zelmoc_safety_try/";
const QString kFailed = QStringLiteral("无法连接到服务器，更新版本失败！");
const QString kLatest = QStringLiteral("当前版本为最新版本......");
const QString kDone = QStringLiteral("更新版本成功！");
const QString kBusy = QStringLiteral("正在执行另一个任务，请稍候......");
const std::string kRefused = "更新签名无效:";

// The publisher's key pair, one for the whole test program.
const TMinisignKeyPair& Keys()
{
    static const TMinisignKeyPair keys;
    return keys;
}

std::string Sha256(const std::string& bytes)
{
    return QCryptographicHash::hash(QByteArray::fromStdString(bytes), QCryptographicHash::Sha256).toHex().toStdString();
}

std::string Upper(const std::string& text) { return QByteArray::fromStdString(text).toUpper().toStdString(); }

// The packed files the publisher serves, and the lines of the descriptor that give their digests.
const std::string kNewBatch = "new batch script\r\n";
const std::string kNewCompanion = "new companion script\r\n";

std::string Digests()
{
    return "SystemSha256=" + Sha256(kNewBatch) + "\r\nOutPutSha256=" + Sha256(kNewCompanion) + "\r\n";
}

std::string Ok(const std::string& body)
{
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

class UpdateCheck : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!TMinisignKeyPair::Available())
            GTEST_SKIP() << "minisign is not installed (./scripts/deps installs it)";
        // What the machine had before the check.
        TTempDir::Write(FProgram + "system.ini", "[Config]\r\nClientVersion=1.0\r\nSteps=1,1,1,1,1,1\r\nCommandDone=0,1,0,0,0,0\r\n");
        TTempDir::Write(FProgram + "System.dll", "old batch");
        TTempDir::Write(FProgram + "OutPut.dll", "old companion");
        TTempDir::Write(FScripts + "Main.bat", "deployed batch");
        TTempDir::Write(FScripts + "XCACLS.vbs", "deployed companion");
        FConfig = std::make_unique<TConfig>(FProgram, &FFace);
        FConfig->LoadConfig();
    }

    TUpdateCheck MakeCheck(const std::string& baseUrl, const std::string& publicKey = Keys().KeyLine())
    {
        return TUpdateCheck(FFace, *FConfig, FHttp, {baseUrl}, FProgram, FScripts, publicKey);
    }

    // Everything the check must leave alone when it fails.
    void ExpectNothingChanged(const std::string& steps = "1,1,1,1,1,1")
    {
        EXPECT_EQ(TTempDir::Read(FProgram + "System.dll"), "old batch");
        EXPECT_EQ(TTempDir::Read(FProgram + "OutPut.dll"), "old companion");
        EXPECT_EQ(TTempDir::Read(FProgram + "system.ini"),
                  "[Config]\r\nClientVersion=1.0\r\nSteps=1,1,1,1,1,1\r\nCommandDone=0,1,0,0,0,0\r\n");
        EXPECT_EQ(FConfig->RunState().StoredVersion, "1.0");
        EXPECT_EQ(FConfig->RunState().StepsText, steps);
        EXPECT_EQ(FConfig->RunState().ItemStepCounts[5], 1);
        EXPECT_TRUE(fs::exists(FScripts + "Main.bat"));
        EXPECT_TRUE(fs::exists(FScripts + "XCACLS.vbs"));
        EXPECT_FALSE(fs::exists(FProgram + "System.dll.download"));
        EXPECT_FALSE(fs::exists(FProgram + "OutPut.dll.download"));
    }

    TTempDir FProgramDir;
    TTempDir FScriptsDir;
    const std::string FProgram = FProgramDir.Path();
    const std::string FScripts = FScriptsDir.Path();
    TFakeFace FFace;
    std::unique_ptr<TConfig> FConfig;
    TAntiFreeze FAntiFreeze;
    THttpClient FHttp{&FAntiFreeze};
};

class UpdateCheckNginx : public UpdateCheck {
protected:
    void SetUp() override
    {
        if (!TNginxServer::Available())
            GTEST_SKIP() << "nginx is not installed (./scripts/deps installs it)";
        UpdateCheck::SetUp();
        FNginx = std::make_unique<TNginxServer>();
        FNginx->WriteFile(kBase + "System.dll", kNewBatch);
        FNginx->WriteFile(kBase + "OutPut.dll", kNewCompanion);
    }

    // Publishes the descriptor with the publisher's signature.
    void Publish(const std::string& descriptor, bool legacy = false)
    {
        PublishAs(descriptor, Keys().Sign(descriptor, legacy));
    }
    void PublishAs(const std::string& descriptor, const std::string& signature)
    {
        FNginx->WriteFile(kBase + "Version.inf", descriptor);
        FNginx->WriteFile(kBase + "Version.inf.minisig", signature);
    }
    std::string Base() const { return FNginx->Url(kBase); }
    // The request lines nginx has answered, once there are `count` of them; with `sameConnection`,
    // whether they all came on one connection.
    std::vector<std::string> Requests(std::size_t count, bool* sameConnection = nullptr) const
    {
        std::vector<std::string> paths;
        const std::vector<std::string> log = FNginx->AccessLog(count);
        for (const std::string& line : log)
            paths.push_back(line.substr(line.find("GET ")));
        if (sameConnection) {
            *sameConnection = !log.empty();
            for (const std::string& line : log)
                *sameConnection = *sameConnection && line.substr(0, line.find(' ')) == log[0].substr(0, log[0].find(' '));
        }
        return paths;
    }

    std::unique_ptr<TNginxServer> FNginx;
};

// A table of cases against nginx: each row runs as a test of its own, with its own program
// and script directories and its own server.
template <class Row>
class UpdateCheckNginxTable : public UpdateCheckNginx, public ::testing::WithParamInterface<Row> {};

struct {
    template <class Row>
    std::string operator()(const ::testing::TestParamInfo<Row>& info) const
    {
        return RowName(info.param.Name);
    }
} const NameOfRow;

} // namespace

TEST_F(UpdateCheckNginx, SameVersionTakesOnlyTheSteps)
{
    Publish("ClientVersion=1.0\r\nSteps=2,3,4,5,6,7\r\n" + Digests());
    MakeCheck(Base()).BtnChkUpdateClick();
    EXPECT_EQ(FFace.Statuses, (std::vector<QString>{QStringLiteral("检测版本更新......"), kLatest}));
    EXPECT_EQ(FConfig->RunState().StepsText, "2,3,4,5,6,7");
    EXPECT_EQ(FConfig->RunState().ItemStepCounts[0], 1); // counts change only with a new version
    EXPECT_TRUE(FFace.Log.empty());
    // The signature comes right after the descriptor, on the same connection.
    bool sameConnection = false;
    EXPECT_EQ(Requests(2, &sameConnection), (std::vector<std::string>{"GET " + kBase + "Version.inf HTTP/1.1",
                                                                       "GET " + kBase + "Version.inf.minisig HTTP/1.1"}));
    EXPECT_TRUE(sameConnection);
    EXPECT_EQ(TTempDir::Read(FProgram + "System.dll"), "old batch");
}

namespace {

// A newer, older or merely different version text is installed; minisign signs prehashed by
// default, and its legacy signatures are good too.
struct TNewVersionRow {
    const char* Name;
    std::string Version;
    bool Legacy;
};

const TNewVersionRow NewVersionRows[] = {
    {"a higher version", "2.0", false},
    {"a trailing blank", "1.0 ", false},
    {"a letter O for a zero, legacy signature", "1.O", true},
    {"a lower version", "0.9", false},
};

} // namespace

using NewVersion = UpdateCheckNginxTable<TNewVersionRow>;

TEST_P(NewVersion, IsInstalled)
{
    const TNewVersionRow& row = GetParam();
    Publish("ClientVersion=" + row.Version + "\r\nSteps=10,20,30,40,50,60\r\n" + Digests(), row.Legacy);
    MakeCheck(Base()).BtnChkUpdateClick();
    EXPECT_EQ(FFace.Statuses.back(), kDone);
    EXPECT_TRUE(FFace.Log.empty());
    EXPECT_EQ(TTempDir::Read(FProgram + "System.dll"), kNewBatch);
    EXPECT_EQ(TTempDir::Read(FProgram + "OutPut.dll"), kNewCompanion);
    EXPECT_EQ(TTempDir::Read(FProgram + "system.ini"), "[Config]\r\nClientVersion=" +
                                                    std::string(row.Version == "1.0 " ? "\"1.0 \"" : row.Version) +
                                                    "\r\nSteps=10,20,30,40,50,60\r\nCommandDone=0,1,0,0,0,0\r\n");
    EXPECT_EQ(FConfig->RunState().StoredVersion, row.Version);
    EXPECT_EQ(FFace.Version, row.Version);
    EXPECT_EQ(FConfig->RunState().ItemStepCounts[5], 60);
    EXPECT_FALSE(fs::exists(FScripts + "Main.bat"));
    EXPECT_FALSE(fs::exists(FScripts + "XCACLS.vbs"));
}

INSTANTIATE_TEST_SUITE_P(UpdateCheckNginx, NewVersion, testing::ValuesIn(NewVersionRows), NameOfRow);

namespace {

struct TDescriptorRow {
    const char* Name;
    std::string Descriptor;
    bool Installs;
    std::string Version;
    int FirstCount;
    int SixthCount;
};

// clang-format off
const TDescriptorRow DescriptorRows[] = {
    {"keys in other letter case are found", "clientversion=2.0\nSTEPS=4,4,4,4,4,4\n" + Digests(), true, "2.0", 4, 4},
    {"the value keeps blanks after '='", "ClientVersion= 2.0\r\nSteps=1,2,3,4,5,6\r\n" + Digests(), true, " 2.0", 1, 6},
    {"the first of two ClientVersion lines counts",
     "ClientVersion=2.0\rClientVersion=3.0\rSteps=1,2,3,4,5,6\r" + Digests(), true, "2.0", 1, 6},
    {"seven steps: the first six count", "ClientVersion=2.0\r\nSteps=1,2,3,4,5,6,7\r\n" + Digests(), true, "2.0", 1, 6},
    {"steps separated by blanks", "ClientVersion=2.0\r\nSteps=1 2 3 4 5 6\r\n" + Digests(), true, "2.0", 1, 6},
    {"steps with a comma and a blank", "ClientVersion=2.0\r\nSteps=1, 2, 3, 4, 5, 6\r\n" + Digests(), true, "2.0", 1, 6},
    {"no Steps keeps the counts", "ClientVersion=2.0\r\n" + Digests(), true, "2.0", 1, 1},
    {"digests in capitals",
     "ClientVersion=2.0\r\nSystemSha256=" + Upper(Sha256(kNewBatch)) + "\r\nOutPutSha256=" + Upper(Sha256(kNewCompanion)) + "\r\n",
     true, "2.0", 1, 1},
    {"a blank before '=' hides the key", "ClientVersion =2.0\r\nSteps=1,2,3,4,5,6\r\n" + Digests(), false, "1.0", 1, 1},
    {"an HTML page is no descriptor", "<html><body>It works</body></html>\n", false, "1.0", 1, 1},
    {"a single empty line is no descriptor", "\r\n", false, "1.0", 1, 1},
    {"too few steps", "ClientVersion=2.0\r\nSteps=1,2,3\r\n" + Digests(), false, "1.0", 1, 1},
    {"a step that is no number", "ClientVersion=2.0\r\nSteps=1,2,x,4,5,6\r\n" + Digests(), false, "1.0", 1, 1},
};
// clang-format on

} // namespace

using Descriptor = UpdateCheckNginxTable<TDescriptorRow>;

TEST_P(Descriptor, IsReadOrRefused)
{
    const TDescriptorRow& row = GetParam();
    Publish(row.Descriptor);
    MakeCheck(Base()).BtnChkUpdateClick();
    EXPECT_EQ(FFace.Statuses.back(), row.Installs ? kDone : kFailed);
    EXPECT_EQ(FConfig->RunState().StoredVersion, row.Version);
    EXPECT_EQ(FConfig->RunState().ItemStepCounts[0], row.FirstCount);
    EXPECT_EQ(FConfig->RunState().ItemStepCounts[5], row.SixthCount);
    if (!row.Installs) {
        ASSERT_EQ(FFace.Log.size(), 1u);
        EXPECT_EQ(FFace.Log[0].rfind("获取配置错误:", 0), 0u) << FFace.Log[0];
        ExpectNothingChanged();
    }
}

INSTANTIATE_TEST_SUITE_P(UpdateCheckNginx, Descriptor, testing::ValuesIn(DescriptorRows), NameOfRow);

namespace {

// What goes to system.ini must come back whole at the next start; a value that would not
// is refused and changes nothing, whether the version is new or not.
struct TSystemIniRow {
    const char* Name;
    std::string Version;
    std::string Steps;
    std::string Logged; // empty: installed
};

const std::string kLongSteps = "1" + std::string(3000, ' ') + "2 3 4 5 6";

const TSystemIniRow SystemIniRows[] = {
    {"a version of 2048 bytes", std::string(2048, 'v'), "2,2,2,2,2,2",
     "ClientVersion of Version.inf is 2048 bytes long; system.ini holds 2047 at most"},
    {"steps of 3010 bytes", "2.0", kLongSteps, "Steps of Version.inf is 3010 bytes long; system.ini holds 2047 at most"},
    {"steps of 3010 bytes, same version", "1.0", kLongSteps,
     "Steps of Version.inf is 3010 bytes long; system.ini holds 2047 at most"},
    {"a version of 2047 bytes", std::string(2046, 'v') + " ", "1 2 3 4 5 6 " + std::string(2035, ' '), ""},
};

} // namespace

using SystemIniValues = UpdateCheckNginxTable<TSystemIniRow>;

TEST_P(SystemIniValues, AreRefusedUnlessTheyFit)
{
    const TSystemIniRow& row = GetParam();
    Publish("ClientVersion=" + row.Version + "\r\nSteps=" + row.Steps + "\r\n" + Digests());
    MakeCheck(Base()).BtnChkUpdateClick();
    if (!row.Logged.empty()) {
        EXPECT_EQ(FFace.Statuses.back(), kFailed);
        EXPECT_EQ(FFace.Log, std::vector<std::string>{"获取配置错误:" + row.Logged});
        ExpectNothingChanged();
        return;
    }
    EXPECT_EQ(FFace.Statuses.back(), kDone);
    // The next start reads both back as they were published.
    FConfig->SaveConfig();
    TConfig next(FProgram, nullptr);
    next.LoadConfig();
    EXPECT_EQ(next.RunState().StoredVersion, row.Version);
    EXPECT_EQ(next.RunState().StepsText, row.Steps);
    EXPECT_EQ(next.RunState().ItemStepCounts[5], 6);
}

INSTANTIATE_TEST_SUITE_P(UpdateCheckNginx, SystemIniValues, testing::ValuesIn(SystemIniRows), NameOfRow);

TEST_F(UpdateCheckNginx, EmptyBodyFailsWithoutALogLine)
{
    Publish("");
    MakeCheck(Base()).BtnChkUpdateClick();
    EXPECT_EQ(FFace.Statuses.back(), kFailed);
    EXPECT_TRUE(FFace.Log.empty());
    ExpectNothingChanged();
}

namespace {

// An update is all or nothing: one file missing, or not matching its digest, changes nothing.
struct TFailedDownloadRow {
    const char* Name;
    std::string Descriptor;
    bool RemoveCompanion;
    std::string Logged;
};

const TFailedDownloadRow FailedDownloadRows[] = {
    {"OutPut.dll missing", "ClientVersion=2.0\r\nSteps=2,2,2,2,2,2\r\n" + Digests(), true,
     "获取配置错误:HTTP/1.1 404 Not Found"},
    {"System.dll does not match its signed digest",
     "ClientVersion=2.0\r\nSteps=2,2,2,2,2,2\r\nSystemSha256=" + Sha256("another batch") +
         "\r\nOutPutSha256=" + Sha256(kNewCompanion) + "\r\n",
     false, "获取配置错误:System.dll: the file does not match its published SHA-256 digest"},
};

} // namespace

using FailedDownload = UpdateCheckNginxTable<TFailedDownloadRow>;

TEST_P(FailedDownload, ChangesNothing)
{
    const TFailedDownloadRow& row = GetParam();
    if (row.RemoveCompanion)
        fs::remove(FNginx->Root() + kBase + "OutPut.dll");
    Publish(row.Descriptor);
    MakeCheck(Base()).BtnChkUpdateClick();
    EXPECT_EQ(FFace.Statuses.back(), kFailed);
    EXPECT_EQ(FFace.Log, std::vector<std::string>{row.Logged});
    ExpectNothingChanged();
}

INSTANTIATE_TEST_SUITE_P(UpdateCheckNginx, FailedDownload, testing::ValuesIn(FailedDownloadRows), NameOfRow);

namespace {

// Nothing unsigned is believed: each of these is refused before a packed file is fetched,
// with the reason in the log and nothing changed. The tampered descriptors would otherwise
// install a new version or at least change the Steps text.
struct TRefusal {
    std::string Descriptor;
    std::optional<std::string> Signature; // none: nothing published (404)
    std::string Logged;                   // after "更新签名无效:"
    std::string Key = Keys().KeyLine();
};

// Each row is made when it runs: signing runs minisign, and the row names are listed
// (--gtest_list_tests) where minisign may not be installed.
struct TUnsignedRow {
    const char* Name;
    TRefusal (*Make)();
};

const std::string kUpdate = "ClientVersion=2.0\r\nSteps=9,9,9,9,9,9\r\n" + Digests();
const std::string kSameVersion = "ClientVersion=1.0\r\nSteps=1,1,1,1,1,1\r\n" + Digests();
const std::string kNoMatch = "Version.inf.minisig: the signature does not match the file";

std::string Changed(std::string text, const std::string& from, const std::string& to)
{
    return text.replace(text.find(from), from.size(), to);
}

// The descriptor with its own signature by the publisher's key.
TRefusal Signed(const std::string& descriptor, const std::string& logged)
{
    return {descriptor, Keys().Sign(descriptor), logged};
}

// A key pair that is not the publisher's.
const TMinisignKeyPair& Stranger()
{
    static const TMinisignKeyPair stranger;
    return stranger;
}

const TUnsignedRow UnsignedRows[] = {
    {"one byte of a signed update changed",
     [] { return TRefusal{Changed(kUpdate, "2.0", "2.1"), Keys().Sign(kUpdate), kNoMatch}; }},
    {"one byte of the steps changed, same version",
     [] { return TRefusal{Changed(kSameVersion, "1,1,1", "1,7,1"), Keys().Sign(kSameVersion), kNoMatch}; }},
    {"signed by another key",
     [] {
         return TRefusal{kUpdate, Stranger().Sign(kUpdate),
                         "Version.inf.minisig: signed by key " + Stranger().KeyIdText() + ", not by the update key " +
                             Keys().KeyIdText()};
     }},
    {"no signature published", [] { return TRefusal{kUpdate, std::nullopt, "Version.inf.minisig: HTTP/1.1 404 Not Found"}; }},
    {"the signature is no minisign file",
     [] {
         return TRefusal{kUpdate, "<html>moved</html>\n", "Version.inf.minisig: not a minisign signature: it has 1 lines, not 4"};
     }},
    {"a signed descriptor without digests",
     [] {
         return Signed("ClientVersion=2.0\r\nSteps=9,9,9,9,9,9\r\n",
                       "Version.inf gives no SystemSha256 (64 hex digits), so its signature does not cover the packed files");
     }},
    {"a signed descriptor with one digest",
     [] {
         return Signed("ClientVersion=2.0\r\nSystemSha256=" + Sha256(kNewBatch) + "\r\n",
                       "Version.inf gives no OutPutSha256 (64 hex digits), so its signature does not cover the packed files");
     }},
    {"a signed descriptor with a cut digest",
     [] {
         return Signed(Changed(kUpdate, Sha256(kNewBatch), Sha256(kNewBatch).substr(1)),
                       "Version.inf gives no SystemSha256 (64 hex digits), so its signature does not cover the packed files");
     }},
    {"the tool's own key is broken",
     [] {
         return TRefusal{kUpdate, Keys().Sign(kUpdate),
                         "the update key built into the tool is not a minisign public key: the key line is not 42 bytes in base64",
                         Keys().KeyLine().substr(4)};
     }},
};

} // namespace

using UnsignedDescriptor = UpdateCheckNginxTable<TUnsignedRow>;

TEST_P(UnsignedDescriptor, IsRefused)
{
    const TRefusal c = GetParam().Make();
    if (c.Signature)
        PublishAs(c.Descriptor, *c.Signature);
    else
        FNginx->WriteFile(kBase + "Version.inf", c.Descriptor);
    MakeCheck(Base(), c.Key).BtnChkUpdateClick();
    EXPECT_EQ(FFace.Statuses.back(), kFailed);
    EXPECT_EQ(FFace.Log, std::vector<std::string>{kRefused + c.Logged});
    ExpectNothingChanged();
    EXPECT_EQ(FFace.Version, "1.0"); // the about box as loaded
    // No packed file was asked for; a broken key of our own is found before the signature is.
    std::vector<std::string> asked = {"GET " + kBase + "Version.inf HTTP/1.1"};
    if (c.Key == Keys().KeyLine())
        asked.push_back("GET " + kBase + "Version.inf.minisig HTTP/1.1");
    EXPECT_EQ(Requests(asked.size()), asked);
}

INSTANTIATE_TEST_SUITE_P(UpdateCheckNginx, UnsignedDescriptor, testing::ValuesIn(UnsignedRows), NameOfRow);

TEST_F(UpdateCheckNginx, UnwritableConfigurationStopsTheUpdate)
{
    Publish("ClientVersion=2.0\r\nSteps=2,2,2,2,2,2\r\n" + Digests());
    fs::remove(FProgram + "system.ini");
    fs::create_directory(FProgram + "system.ini"); // not a file: no write can succeed
    try {
        MakeCheck(Base()).BtnChkUpdateClick();
        FAIL() << "the check went on";
    } catch (const platform::Exception& error) {
        EXPECT_EQ(error.Message(), "Unable to write to " + FProgram + "system.ini");
    }
    EXPECT_EQ(FFace.Statuses.back(), QStringLiteral("正在更新版本......"));
    EXPECT_EQ(TTempDir::Read(FProgram + "System.dll"), "old batch");
    EXPECT_EQ(TTempDir::Read(FProgram + "OutPut.dll"), "old companion");
    EXPECT_EQ(FConfig->RunState().StoredVersion, "1.0");
    EXPECT_TRUE(fs::exists(FScripts + "Main.bat"));
    EXPECT_FALSE(fs::exists(FProgram + "System.dll.download"));
}

// A packed file that cannot take its place puts back the one already moved, records nothing
// and names the file in its error.
TEST_F(UpdateCheckNginx, FailedInstallPutsEverythingBack)
{
    Publish("ClientVersion=2.0\r\nSteps=2,2,2,2,2,2\r\n" + Digests());
    fs::remove(FProgram + "OutPut.dll");
    fs::create_directory(FProgram + "OutPut.dll");
    fs::create_directory(FProgram + "OutPut.dll/in-the-way");
    try {
        MakeCheck(Base()).BtnChkUpdateClick();
        FAIL() << "the install went on";
    } catch (const platform::EOSError& error) {
        // The message says which file could not take its place.
        EXPECT_EQ(error.Message().rfind(FProgram + "OutPut.dll: System Error.  Code: ", 0), 0u) << error.Message();
    }
    EXPECT_EQ(TTempDir::Read(FProgram + "System.dll"), "old batch");
    EXPECT_EQ(TTempDir::Read(FProgram + "system.ini"),
              "[Config]\r\nClientVersion=1.0\r\nSteps=1,1,1,1,1,1\r\nCommandDone=0,1,0,0,0,0\r\n");
    EXPECT_EQ(FConfig->RunState().StoredVersion, "1.0");
    EXPECT_TRUE(fs::exists(FScripts + "Main.bat"));
    for (const char* left : {"System.dll.previous", "System.dll.download", "OutPut.dll.download"})
        EXPECT_FALSE(fs::exists(FProgram + left)) << left;
}

// The descriptor and then its signature, on one connection, with the exact request bytes.
TEST_F(UpdateCheck, DescriptorRequestBytes)
{
    const std::string descriptor = "ClientVersion=1.0\r\nSteps=1,1,1,1,1,1\r\nSystemSha256=" + Sha256("a") +
                                   "\r\nOutPutSha256=" + Sha256("b") + "\r\n";
    const std::string answer = Ok(descriptor);
    TScriptedServer server({TScriptedServer::Accept(), TScriptedServer::Read(),
                            TScriptedServer::Send(answer.substr(0, 60)), TScriptedServer::Send(answer.substr(60)),
                            TScriptedServer::Read(), TScriptedServer::Send(Ok(Keys().Sign(descriptor)))});
    MakeCheck("http://127.0.0.1:" + std::to_string(server.Port()) + kBase).BtnChkUpdateClick();
    const std::string headers = " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server.Port()) +
                                "\r\nAccept: text/html, */*\r\nUser-Agent: Mozilla/3.0 (compatible; Xiuheng "
                                "Library)\r\n\r\n";
    EXPECT_EQ(server.Requests(), (std::vector<std::string>{"GET " + kBase + "Version.inf" + headers,
                                                           "GET " + kBase + "Version.inf.minisig" + headers}));
    EXPECT_EQ(server.Accepts(), 1);
    EXPECT_EQ(FFace.Statuses.back(), kLatest);
    EXPECT_TRUE(FFace.Log.empty());
}

TEST_F(UpdateCheck, UnreachableServer)
{
    // A port nothing listens on: bind one, then let it go.
    std::uint16_t port;
    {
        TScriptedServer probe({});
        port = probe.Port();
    }
    MakeCheck("http://127.0.0.1:" + std::to_string(port) + kBase).BtnChkUpdateClick();
    EXPECT_EQ(FFace.Statuses.back(), kFailed);
    EXPECT_EQ(FFace.Log, std::vector<std::string>{"获取配置错误:Socket Error # 10061\r\nConnection refused."});
    ExpectNothingChanged();
}

// One thing at a time: no check while an item runs, no item and no second check while a
// check waits on the network.
TEST_F(UpdateCheck, OneTaskAtATime)
{
    const std::string descriptor =
        "ClientVersion=1.0\r\nSystemSha256=" + Sha256("a") + "\r\nOutPutSha256=" + Sha256("b") + "\r\n";
    TScriptedServer server({TScriptedServer::Accept(), TScriptedServer::Read(), TScriptedServer::Pause(800),
                            TScriptedServer::Send(Ok(descriptor)), TScriptedServer::Read(),
                            TScriptedServer::Send(Ok(Keys().Sign(descriptor)))});
    TUpdateCheck check = MakeCheck("http://127.0.0.1:" + std::to_string(server.Port()) + kBase);

    FConfig->RunState().Busy = -1;
    check.BtnChkUpdateClick();
    EXPECT_EQ(FFace.Statuses, std::vector<QString>{kBusy});
    EXPECT_EQ(server.Accepts(), 0);
    FConfig->RunState().Busy = 0;

    console::TStdIORedirect dosCom;
    TItemRunner items(FFace, *FConfig, dosCom, FProgram, FScripts, [&] { return check.Busy(); });
    std::vector<QString> seenDuringCheck;
    QTimer during;
    during.setSingleShot(true);
    QObject::connect(&during, &QTimer::timeout, [&] {
        items.ItemClick(0);
        seenDuringCheck.push_back(FFace.StatusText());
        check.BtnChkUpdateClick();
        seenDuringCheck.push_back(FFace.StatusText());
    });
    during.start(0); // served while the connect is under way
    check.BtnChkUpdateClick();
    EXPECT_EQ(seenDuringCheck, (std::vector<QString>{kBusy, kBusy}));
    EXPECT_EQ(FFace.Statuses.back(), kLatest);
    EXPECT_EQ(FConfig->RunState().Busy, 0);
    EXPECT_EQ(server.Accepts(), 1);
}
