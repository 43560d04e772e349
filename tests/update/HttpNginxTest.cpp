// The HTTP client against a real nginx on a loopback port: a file, a missing file,
// a redirect, and several requests over one kept connection.

#include "TNginxServer.h"
#include "common/HttpTestSupport.h"

#include "update/TAntiFreeze.h"

#include <random>
#include <sstream>

using namespace update;

namespace {

::testing::Environment* const qtEnvironment = ::testing::AddGlobalTestEnvironment(new TQtEnvironment);

const std::string kBase = "/zelmoc_/zelmoc_safety_try/";

std::string RandomBytes(std::size_t size, unsigned seed)
{
    std::mt19937 gen(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = static_cast<char>(gen() & 0xff);
    return bytes;
}

// The access log's connection numbers, one per request.
std::vector<std::string> Connections(const TNginxServer& nginx, std::size_t requests)
{
    std::vector<std::string> ids;
    for (const std::string& line : nginx.AccessLog(requests))
        ids.push_back(line.substr(0, line.find(' ')));
    return ids;
}

class HttpNginx : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!TNginxServer::Available())
            GTEST_SKIP() << "nginx is not installed (./scripts/deps installs it)";
        FNginx = std::make_unique<TNginxServer>("    location = /old { return 301 " + kBase + "Version.inf; }\n");
        FNginx->WriteFile(kBase + "Version.inf", "[Config]\r\nClientVersion=1.1\r\nSteps=1,2,3,4,5,6\r\n");
        // Past the size from which a body's room is prepared for large pages, over several reads.
        FSystem = RandomBytes(5 * 1024 * 1024 + 17, 1);
        FNginx->WriteFile(kBase + "System.dll", FSystem);
        FNginx->WriteFile(kBase + "OutPut.dll", RandomBytes(4096, 2));
        FClient.ConnectTimeout = 10000;
        FClient.ReadTimeout = 10000;
    }

    std::unique_ptr<TNginxServer> FNginx;
    std::string FSystem;
    TAntiFreeze FAntiFreeze;
    THttpClient FClient{&FAntiFreeze};
};

TEST_F(HttpNginx, FetchesAFileWhole)
{
    const TOutcome got = Fetch(FClient, FNginx->Url(kBase + "System.dll"));
    ASSERT_TRUE(got.Ok) << got;
    EXPECT_EQ(got.Body.size(), FSystem.size());
    EXPECT_TRUE(got.Body == FSystem);
    EXPECT_EQ(FClient.ResponseCode(), 200);
}

TEST_F(HttpNginx, MissingFileIsRefusedWithItsPage)
{
    const TOutcome got = Fetch(FClient, FNginx->Url(kBase + "Missing.inf"));
    EXPECT_FALSE(got.Ok);
    EXPECT_EQ(got.Code, 404);
    EXPECT_EQ(got.Message, "HTTP/1.1 404 Not Found");
    EXPECT_NE(got.Body.find("<title>404 Not Found</title>"), std::string::npos) << got.Body;
    // The page was read to its end: the connection serves the next request.
    EXPECT_TRUE(Fetch(FClient, FNginx->Url(kBase + "Version.inf")).Ok);
    const auto ids = Connections(*FNginx, 2);
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_EQ(ids[0], ids[1]);
}

TEST_F(HttpNginx, RedirectIsNotFollowed)
{
    const TOutcome got = Fetch(FClient, FNginx->Url("/old"));
    EXPECT_FALSE(got.Ok);
    EXPECT_EQ(got.Code, 301);
    EXPECT_EQ(got.Message, "HTTP/1.1 301 Moved Permanently");
    EXPECT_EQ(FNginx->AccessLog(1).size(), 1u);
}

TEST_F(HttpNginx, SeveralRequestsShareOneConnection)
{
    std::string version, system, output;
    FClient.Get(FNginx->Url(kBase + "Version.inf"), version);
    FClient.Get(FNginx->Url(kBase + "System.dll"), system);
    FClient.Get(FNginx->Url(kBase + "OutPut.dll"), output);
    EXPECT_EQ(version, "[Config]\r\nClientVersion=1.1\r\nSteps=1,2,3,4,5,6\r\n");
    EXPECT_TRUE(system == FSystem);
    EXPECT_EQ(output.size(), 4096u);

    const auto log = FNginx->AccessLog(3);
    ASSERT_EQ(log.size(), 3u);
    const auto ids = Connections(*FNginx, 3);
    EXPECT_EQ(ids[0], ids[1]);
    EXPECT_EQ(ids[1], ids[2]);
    // "<connection> <requests on it> <status> <request line>"
    EXPECT_EQ(log[2].substr(ids[2].size()), " 3 200 GET " + kBase + "OutPut.dll HTTP/1.1");
}

} // namespace
