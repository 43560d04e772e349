// The update check against a real nginx and a scripted loopback peer, with a fake window
// face and its own program and script directories.

#include "HttpTestSupport.h"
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

class UpdateCheck : public ::testing::Test {
protected:
    void SetUp() override
    {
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
        fs::remove_all(FProgram);
        fs::remove_all(FScripts);
    }

    TUpdateCheck MakeCheck(const std::string& baseUrl)
    {
        return TUpdateCheck(FFace, *FConfig, FHttp, {baseUrl}, FProgram, FScripts);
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

    void Publish(const std::string& descriptor) { FNginx->WriteFile(kBase + "Version.inf", descriptor); }
    std::string Base() const { return FNginx->Url(kBase); }
    std::vector<std::string> Requests() const
    {
        std::vector<std::string> paths;
        for (const std::string& line : FNginx->AccessLog(1))
            paths.push_back(line.substr(line.find("GET ")));
        return paths;
    }

    std::unique_ptr<TNginxServer> FNginx;
    std::string FNewBatch = "new batch script\r\n";
    std::string FNewCompanion = "new companion script\r\n";
};

} // namespace

TEST_F(UpdateCheckNginx, SameVersionTakesOnlyTheSteps)
{
    Publish("ClientVersion=1.0\r\nSteps=2,3,4,5,6,7\r\n");
    MakeCheck(Base()).BtnChkUpdateClick();
    EXPECT_EQ(FFace.Statuses, (std::vector<QString>{QStringLiteral("检测版本更新......"), kLatest}));
    EXPECT_EQ(FConfig->RunState().StepsText, "2,3,4,5,6,7");
    EXPECT_EQ(FConfig->RunState().ItemStepCounts[0], 1); // counts change only with a new version
    EXPECT_TRUE(FFace.Log.empty());
    EXPECT_EQ(Requests(), (std::vector<std::string>{"GET " + kBase + "Version.inf HTTP/1.1"}));
    EXPECT_EQ(ReadAll(FProgram + "System.dll"), "old batch");
}

TEST_F(UpdateCheckNginx, NewVersionIsInstalled)
{
    for (const std::string version : {"2.0", "1.0 ", "1.O", "0.9"}) {
        SCOPED_TRACE(version);
        TearDown();
        SetUp();
        // Digests given: the files must match them.
        Publish("ClientVersion=" + version + "\r\nSteps=10,20,30,40,50,60\r\nSystemSha256=" + Sha256(FNewBatch) +
                "\r\nOutPutSha256=" + Sha256(FNewCompanion) + "\r\n");
        MakeCheck(Base()).BtnChkUpdateClick();
        EXPECT_EQ(FFace.Statuses.back(), kDone);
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
    const std::vector<Case> cases = {
        {"keys in other letter case are found", "clientversion=2.0\nSTEPS=4,4,4,4,4,4\n", true, "2.0", 4, 4},
        {"the value keeps blanks after '='", "ClientVersion= 2.0\r\nSteps=1,2,3,4,5,6\r\n", true, " 2.0", 1, 6},
        {"the first of two ClientVersion lines counts", "ClientVersion=2.0\rClientVersion=3.0\rSteps=1,2,3,4,5,6\r",
         true, "2.0", 1, 6},
        {"seven steps: the first six count", "ClientVersion=2.0\r\nSteps=1,2,3,4,5,6,7\r\n", true, "2.0", 1, 6},
        {"steps separated by blanks", "ClientVersion=2.0\r\nSteps=1 2 3 4 5 6\r\n", true, "2.0", 1, 6},
        {"steps with a comma and a blank", "ClientVersion=2.0\r\nSteps=1, 2, 3, 4, 5, 6\r\n", true, "2.0", 1, 6},
        {"no Steps keeps the counts", "ClientVersion=2.0\r\n", true, "2.0", 1, 1},
        {"digests in capitals", "ClientVersion=2.0\r\nSystemSha256=" + QByteArray::fromStdString(Sha256("new batch script\r\n")).toUpper().toStdString() + "\r\n", true, "2.0", 1, 1},
        {"a blank before '=' hides the key", "ClientVersion =2.0\r\nSteps=1,2,3,4,5,6\r\n", false, "1.0", 1, 1},
        {"an HTML page is no descriptor", "<html><body>It works</body></html>\n", false, "1.0", 1, 1},
        {"a single empty line is no descriptor", "\r\n", false, "1.0", 1, 1},
        {"too few steps", "ClientVersion=2.0\r\nSteps=1,2,3\r\n", false, "1.0", 1, 1},
        {"a step that is no number", "ClientVersion=2.0\r\nSteps=1,2,x,4,5,6\r\n", false, "1.0", 1, 1},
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
            EXPECT_EQ(FFace.Log.size(), 1u);
            ExpectNothingChanged();
        }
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
        {"OutPut.dll missing", "ClientVersion=2.0\r\nSteps=2,2,2,2,2,2\r\n", true,
         "获取配置错误:HTTP/1.1 404 Not Found"},
        {"System.dll does not match its digest",
         "ClientVersion=2.0\r\nSteps=2,2,2,2,2,2\r\nSystemSha256=" + std::string(64, '0') + "\r\n", false,
         "获取配置错误:System.dll: the file does not match its published SHA-256 digest"},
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

TEST_F(UpdateCheckNginx, UnwritableConfigurationStopsTheUpdate)
{
    Publish("ClientVersion=2.0\r\nSteps=2,2,2,2,2,2\r\n");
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

// A packed file that cannot take its place puts back the one already moved, and records nothing.
TEST_F(UpdateCheckNginx, FailedInstallPutsEverythingBack)
{
    Publish("ClientVersion=2.0\r\nSteps=2,2,2,2,2,2\r\n");
    fs::remove(FProgram + "OutPut.dll");
    fs::create_directory(FProgram + "OutPut.dll");
    fs::create_directory(FProgram + "OutPut.dll/in-the-way");
    EXPECT_THROW(MakeCheck(Base()).BtnChkUpdateClick(), platform::EOSError);
    EXPECT_EQ(ReadAll(FProgram + "System.dll"), "old batch");
    EXPECT_EQ(ReadAll(FProgram + "system.ini"),
              "[Config]\r\nClientVersion=1.0\r\nSteps=1,1,1,1,1,1\r\nCommandDone=0,1,0,0,0,0\r\n");
    EXPECT_EQ(FConfig->RunState().StoredVersion, "1.0");
    EXPECT_TRUE(fs::exists(FScripts + "Main.bat"));
    for (const char* left : {"System.dll.previous", "System.dll.download", "OutPut.dll.download"})
        EXPECT_FALSE(fs::exists(FProgram + left)) << left;
}

TEST_F(UpdateCheck, DescriptorRequestBytes)
{
    TScriptedServer server({TScriptedServer::Accept(), TScriptedServer::Read(),
                            TScriptedServer::Send("HTTP/1.1 200 OK\r\nContent-Length: 38\r\n\r\nClientVersion=1.0\r\nSteps=1,1,1"),
                            TScriptedServer::Send(",1,1,1\r\n")});
    MakeCheck("http://127.0.0.1:" + std::to_string(server.Port()) + kBase).BtnChkUpdateClick();
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0], "GET " + kBase + "Version.inf HTTP/1.1\r\nHost: 127.0.0.1:" +
                                        std::to_string(server.Port()) +
                                        "\r\nAccept: text/html, */*\r\nUser-Agent: Mozilla/3.0 (compatible; Xiuheng "
                                        "Library)\r\n\r\n");
    EXPECT_EQ(FFace.Statuses.back(), kLatest);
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
    TScriptedServer server({TScriptedServer::Accept(), TScriptedServer::Read(), TScriptedServer::Pause(800),
                            TScriptedServer::Send("HTTP/1.1 200 OK\r\nContent-Length: 19\r\n\r\nClientVersion=1.0\r\n")});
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
