// The update check against a real nginx and a scripted loopback peer, with a fake window
// face and its own program and script directories. Publications are signed in the test with
// the real minisign and a key pair of the test's own.

#include "HttpTestSupport.h"
#include "TMinisignKeyPair.h"
#include "TNginxServer.h"
#include "TScriptedServer.h"

#include "hardening/TConfig.h"
#include "hardening/TItemRunner.h"
#include "console/TStdIORedirect.h"
#include "update/TAntiFreeze.h"
#include "update/TUpdateCheck.h"

#include <QCryptographicHash>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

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

class TFakeFace : public TFace {
public:
    QString StatusText() const override { return Statuses.empty() ? QString() : Statuses.back(); }
    void SetStatusText(const QString& text) override { Statuses.push_back(text); }
    void SetAddressText(const QString&) override {}
    void ShowProgressStrip() override {}
    void SetProgressWidth(int) override {}
    void AppendLog(const std::string& line) override { Log.push_back(line); }
    void SwapItemBitmaps(int) override {}
    void SetVersionText(const std::string& version) override { Version = version; }
    void ClickCheckUpdate() override {}

    std::vector<QString> Statuses;
    std::vector<std::string> Log;
    std::string Version = "(unset)";
};

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void WriteAll(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string Sha256(const std::string& bytes)
{
    return QCryptographicHash::hash(QByteArray::fromStdString(bytes), QCryptographicHash::Sha256).toHex().toStdString();
}

std::string Upper(const std::string& text) { return QByteArray::fromStdString(text).toUpper().toStdString(); }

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
        char programTemplate[] = "/tmp/xh-update-prog.XXXXXX";
        char scriptTemplate[] = "/tmp/xh-update-sys.XXXXXX";
        FFace = TFakeFace();
        FProgram = std::string(mkdtemp(programTemplate)) + "/";
        FScripts = std::string(mkdtemp(scriptTemplate)) + "/";
        // What the machine had before the check.
        WriteAll(FProgram + "system.ini", "[Config]\r\nClientVersion=1.0\r\nSteps=1,1,1,1,1,1\r\nCommandDone=0,1,0,0,0,0\r\n");
        WriteAll(FProgram + "System.dll", "old batch");
        WriteAll(FProgram + "OutPut.dll", "old companion");
        WriteAll(FScripts + "Main.bat", "deployed batch");
        WriteAll(FScripts + "XCACLS.vbs", "deployed companion");
        FConfig = std::make_unique<TConfig>(FProgram, &FFace);
        FConfig->LoadConfig();
    }

    void TearDown() override
    {
        if (!FProgram.empty())
            fs::remove_all(FProgram);
        if (!FScripts.empty())
            fs::remove_all(FScripts);
    }

    TUpdateCheck MakeCheck(const std::string& baseUrl, const std::string& publicKey = Keys().KeyLine())
    {
        return TUpdateCheck(FFace, *FConfig, FHttp, {baseUrl}, FProgram, FScripts, publicKey);
    }

    // Everything the check must leave alone when it fails.
    void ExpectNothingChanged(const std::string& steps = "1,1,1,1,1,1")
    {
        EXPECT_EQ(ReadAll(FProgram + "System.dll"), "old batch");
        EXPECT_EQ(ReadAll(FProgram + "OutPut.dll"), "old companion");
        EXPECT_EQ(ReadAll(FProgram + "system.ini"),
                  "[Config]\r\nClientVersion=1.0\r\nSteps=1,1,1,1,1,1\r\nCommandDone=0,1,0,0,0,0\r\n");
        EXPECT_EQ(FConfig->RunState().StoredVersion, "1.0");
        EXPECT_EQ(FConfig->RunState().StepsText, steps);
        EXPECT_EQ(FConfig->RunState().ItemStepCounts[5], 1);
        EXPECT_TRUE(fs::exists(FScripts + "Main.bat"));
        EXPECT_TRUE(fs::exists(FScripts + "XCACLS.vbs"));
        EXPECT_FALSE(fs::exists(FProgram + "System.dll.download"));
        EXPECT_FALSE(fs::exists(FProgram + "OutPut.dll.download"));
    }

    std::string FProgram;
    std::string FScripts;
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
        FNginx->WriteFile(kBase + "System.dll", FNewBatch);
        FNginx->WriteFile(kBase + "OutPut.dll", FNewCompanion);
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
    // The digest lines of the published packed files.
    std::string Digests() const
    {
        return "SystemSha256=" + Sha256(FNewBatch) + "\r\nOutPutSha256=" + Sha256(FNewCompanion) + "\r\n";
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
    std::string FNewBatch = "new batch script\r\n";
    std::string FNewCompanion = "new companion script\r\n";
};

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
    EXPECT_EQ(ReadAll(FProgram + "System.dll"), "old batch");
}

TEST_F(UpdateCheckNginx, NewVersionIsInstalled)
{
    for (const std::string version : {"2.0", "1.0 ", "1.O", "0.9"}) {
        SCOPED_TRACE(version);
        TearDown();
        SetUp();
        // minisign signs prehashed by default; its legacy signatures are good too.
        const bool legacy = version == "1.O";
        Publish("ClientVersion=" + version + "\r\nSteps=10,20,30,40,50,60\r\n" + Digests(), legacy);
        MakeCheck(Base()).BtnChkUpdateClick();
        EXPECT_EQ(FFace.Statuses.back(), kDone);
        EXPECT_TRUE(FFace.Log.empty());
        EXPECT_EQ(ReadAll(FProgram + "System.dll"), FNewBatch);
        EXPECT_EQ(ReadAll(FProgram + "OutPut.dll"), FNewCompanion);
        EXPECT_EQ(ReadAll(FProgram + "system.ini"), "[Config]\r\nClientVersion=" +
                                                        std::string(version == "1.0 " ? "\"1.0 \"" : version) +
                                                        "\r\nSteps=10,20,30,40,50,60\r\nCommandDone=0,1,0,0,0,0\r\n");
        EXPECT_EQ(FConfig->RunState().StoredVersion, version);
        EXPECT_EQ(FFace.Version, version);
        EXPECT_EQ(FConfig->RunState().ItemStepCounts[5], 60);
        EXPECT_FALSE(fs::exists(FScripts + "Main.bat"));
        EXPECT_FALSE(fs::exists(FScripts + "XCACLS.vbs"));
    }
}

TEST_F(UpdateCheckNginx, DescriptorReading)
{
    struct Case {
        const char* why;
        std::string descriptor;
        bool installs;
        std::string version;
        int firstCount;
        int sixthCount;
    };
    const std::string digests = Digests();
    const std::vector<Case> cases = {
        {"keys in other letter case are found", "clientversion=2.0\nSTEPS=4,4,4,4,4,4\n" + digests, true, "2.0", 4, 4},
        {"the value keeps blanks after '='", "ClientVersion= 2.0\r\nSteps=1,2,3,4,5,6\r\n" + digests, true, " 2.0", 1, 6},
        {"the first of two ClientVersion lines counts",
         "ClientVersion=2.0\rClientVersion=3.0\rSteps=1,2,3,4,5,6\r" + digests, true, "2.0", 1, 6},
        {"seven steps: the first six count", "ClientVersion=2.0\r\nSteps=1,2,3,4,5,6,7\r\n" + digests, true, "2.0", 1, 6},
        {"steps separated by blanks", "ClientVersion=2.0\r\nSteps=1 2 3 4 5 6\r\n" + digests, true, "2.0", 1, 6},
        {"steps with a comma and a blank", "ClientVersion=2.0\r\nSteps=1, 2, 3, 4, 5, 6\r\n" + digests, true, "2.0", 1, 6},
        {"no Steps keeps the counts", "ClientVersion=2.0\r\n" + digests, true, "2.0", 1, 1},
        {"digests in capitals",
         "ClientVersion=2.0\r\nSystemSha256=" + Upper(Sha256(FNewBatch)) + "\r\nOutPutSha256=" + Upper(Sha256(FNewCompanion)) + "\r\n",
         true, "2.0", 1, 1},
        {"a blank before '=' hides the key", "ClientVersion =2.0\r\nSteps=1,2,3,4,5,6\r\n" + digests, false, "1.0", 1, 1},
        {"an HTML page is no descriptor", "<html><body>It works</body></html>\n", false, "1.0", 1, 1},
        {"a single empty line is no descriptor", "\r\n", false, "1.0", 1, 1},
        {"too few steps", "ClientVersion=2.0\r\nSteps=1,2,3\r\n" + digests, false, "1.0", 1, 1},
        {"a step that is no number", "ClientVersion=2.0\r\nSteps=1,2,x,4,5,6\r\n" + digests, false, "1.0", 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        TearDown();
        SetUp();
        Publish(c.descriptor);
        MakeCheck(Base()).BtnChkUpdateClick();
        EXPECT_EQ(FFace.Statuses.back(), c.installs ? kDone : kFailed);
        EXPECT_EQ(FConfig->RunState().StoredVersion, c.version);
        EXPECT_EQ(FConfig->RunState().ItemStepCounts[0], c.firstCount);
        EXPECT_EQ(FConfig->RunState().ItemStepCounts[5], c.sixthCount);
        if (!c.installs) {
            ASSERT_EQ(FFace.Log.size(), 1u);
            EXPECT_EQ(FFace.Log[0].rfind("获取配置错误:", 0), 0u) << FFace.Log[0];
            ExpectNothingChanged();
        }
    }
}

// What goes to system.ini must come back whole at the next start; a value that would not
// is refused and changes nothing, whether the version is new or not.
TEST_F(UpdateCheckNginx, ValuesSystemIniCannotHoldAreRefused)
{
    const std::string longSteps = "1" + std::string(3000, ' ') + "2 3 4 5 6";
    struct Case {
        const char* why;
        std::string version;
        std::string steps;
        std::string logged; // empty: installed
    };
    const std::vector<Case> cases = {
        {"a version of 2048 bytes", std::string(2048, 'v'), "2,2,2,2,2,2",
         "ClientVersion of Version.inf is 2048 bytes long; system.ini holds 2047 at most"},
        {"steps of 3010 bytes", "2.0", longSteps, "Steps of Version.inf is 3010 bytes long; system.ini holds 2047 at most"},
        {"steps of 3010 bytes, same version", "1.0", longSteps,
         "Steps of Version.inf is 3010 bytes long; system.ini holds 2047 at most"},
        {"a version of 2047 bytes", std::string(2046, 'v') + " ", "1 2 3 4 5 6 " + std::string(2035, ' '), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        TearDown();
        SetUp();
        Publish("ClientVersion=" + c.version + "\r\nSteps=" + c.steps + "\r\n" + Digests());
        MakeCheck(Base()).BtnChkUpdateClick();
        if (!c.logged.empty()) {
            EXPECT_EQ(FFace.Statuses.back(), kFailed);
            EXPECT_EQ(FFace.Log, std::vector<std::string>{"获取配置错误:" + c.logged});
            ExpectNothingChanged();
            continue;
        }
        EXPECT_EQ(FFace.Statuses.back(), kDone);
        // The next start reads both back as they were published.
        FConfig->SaveConfig();
        TConfig next(FProgram, nullptr);
        next.LoadConfig();
        EXPECT_EQ(next.RunState().StoredVersion, c.version);
        EXPECT_EQ(next.RunState().StepsText, c.steps);
        EXPECT_EQ(next.RunState().ItemStepCounts[5], 6);
    }
}

TEST_F(UpdateCheckNginx, EmptyBodyFailsWithoutALogLine)
{
    Publish("");
    MakeCheck(Base()).BtnChkUpdateClick();
    EXPECT_EQ(FFace.Statuses.back(), kFailed);
    EXPECT_TRUE(FFace.Log.empty());
    ExpectNothingChanged();
}

// An update is all or nothing: one file missing, or not matching its digest, changes nothing.
TEST_F(UpdateCheckNginx, FailedDownloadChangesNothing)
{
    struct Case {
        const char* why;
        std::string descriptor;
        bool removeCompanion;
        std::string logged;
    };
    const std::vector<Case> cases = {
        {"OutPut.dll missing", "ClientVersion=2.0\r\nSteps=2,2,2,2,2,2\r\n" + Digests(), true,
         "获取配置错误:HTTP/1.1 404 Not Found"},
        {"System.dll does not match its signed digest",
         "ClientVersion=2.0\r\nSteps=2,2,2,2,2,2\r\nSystemSha256=" + Sha256("another batch") +
             "\r\nOutPutSha256=" + Sha256(FNewCompanion) + "\r\n",
         false, "获取配置错误:System.dll: the file does not match its published SHA-256 digest"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        TearDown();
        SetUp();
        if (c.removeCompanion)
            fs::remove(FNginx->Root() + kBase + "OutPut.dll");
        Publish(c.descriptor);
        MakeCheck(Base()).BtnChkUpdateClick();
        EXPECT_EQ(FFace.Statuses.back(), kFailed);
        EXPECT_EQ(FFace.Log, std::vector<std::string>{c.logged});
        ExpectNothingChanged();
    }
}

// Nothing unsigned is believed: each of these is refused before a packed file is fetched,
// with the reason in the log and nothing changed. The tampered descriptors would otherwise
// install a new version or at least change the Steps text.
TEST_F(UpdateCheckNginx, UnsignedDescriptorIsRefused)
{
    const TMinisignKeyPair stranger;
    const std::string update = "ClientVersion=2.0\r\nSteps=9,9,9,9,9,9\r\n" + Digests();
    const std::string sameVersion = "ClientVersion=1.0\r\nSteps=1,1,1,1,1,1\r\n" + Digests();
    auto changed = [](std::string text, const std::string& from, const std::string& to) {
        return text.replace(text.find(from), from.size(), to);
    };
    struct Case {
        const char* why;
        std::string descriptor;
        std::string signature; // empty: none published (404)
        std::string logged;    // after "更新签名无效:"
        std::string key = Keys().KeyLine();
    };
    const std::vector<Case> cases = {
        {"one byte of a signed update changed", changed(update, "2.0", "2.1"), Keys().Sign(update),
         "Version.inf.minisig: the signature does not match the file"},
        {"one byte of the steps changed, same version", changed(sameVersion, "1,1,1", "1,7,1"),
         Keys().Sign(sameVersion), "Version.inf.minisig: the signature does not match the file"},
        {"signed by another key", update, stranger.Sign(update),
         "Version.inf.minisig: signed by key " + stranger.KeyIdText() + ", not by the update key " + Keys().KeyIdText()},
        {"no signature published", update, "", "Version.inf.minisig: HTTP/1.1 404 Not Found"},
        {"the signature is no minisign file", update, "<html>moved</html>\n",
         "Version.inf.minisig: not a minisign signature: it has 1 lines, not 4"},
        {"a signed descriptor without digests", "ClientVersion=2.0\r\nSteps=9,9,9,9,9,9\r\n",
         Keys().Sign("ClientVersion=2.0\r\nSteps=9,9,9,9,9,9\r\n"),
         "Version.inf gives no SystemSha256 (64 hex digits), so its signature does not cover the packed files"},
        {"a signed descriptor with one digest", "ClientVersion=2.0\r\nSystemSha256=" + Sha256(FNewBatch) + "\r\n",
         Keys().Sign("ClientVersion=2.0\r\nSystemSha256=" + Sha256(FNewBatch) + "\r\n"),
         "Version.inf gives no OutPutSha256 (64 hex digits), so its signature does not cover the packed files"},
        {"a signed descriptor with a cut digest", changed(update, Sha256(FNewBatch), Sha256(FNewBatch).substr(1)),
         Keys().Sign(changed(update, Sha256(FNewBatch), Sha256(FNewBatch).substr(1))),
         "Version.inf gives no SystemSha256 (64 hex digits), so its signature does not cover the packed files"},
        {"the tool's own key is broken", update, Keys().Sign(update),
         "the update key built into the tool is not a minisign public key: the key line is not 42 bytes in base64",
         Keys().KeyLine().substr(4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        TearDown();
        SetUp();
        if (c.signature.empty())
            FNginx->WriteFile(kBase + "Version.inf", c.descriptor);
        else
            PublishAs(c.descriptor, c.signature);
        MakeCheck(Base(), c.key).BtnChkUpdateClick();
        EXPECT_EQ(FFace.Statuses.back(), kFailed);
        EXPECT_EQ(FFace.Log, std::vector<std::string>{kRefused + c.logged});
        ExpectNothingChanged();
        EXPECT_EQ(FFace.Version, "1.0"); // the about box as loaded
        // No packed file was asked for; a broken key of our own is found before the signature is.
        std::vector<std::string> asked = {"GET " + kBase + "Version.inf HTTP/1.1"};
        if (c.key == Keys().KeyLine())
            asked.push_back("GET " + kBase + "Version.inf.minisig HTTP/1.1");
        EXPECT_EQ(Requests(asked.size()), asked);
    }
}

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
    EXPECT_EQ(ReadAll(FProgram + "System.dll"), "old batch");
    EXPECT_EQ(ReadAll(FProgram + "OutPut.dll"), "old companion");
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
    EXPECT_EQ(ReadAll(FProgram + "System.dll"), "old batch");
    EXPECT_EQ(ReadAll(FProgram + "system.ini"),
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
