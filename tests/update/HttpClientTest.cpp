// The HTTP client against a scripted loopback peer: exact request bytes, every kind
// of answer, connection reuse, time limits and the window served while waiting.

#include "TScriptedServer.h"
#include "common/HttpTestSupport.h"

#include "update/TAntiFreeze.h"

#include "platform/Socket.h"

#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>

using namespace update;

namespace {

::testing::Environment* const qtEnvironment = ::testing::AddGlobalTestEnvironment(new TQtEnvironment);

using S = TScriptedServer;
// The path every request in these tests asks for, unless a test gives its own.
const std::string kDescriptorPath = "/zelmoc_/zelmoc_safety_try/Version.inf";
// kAccept and then this line follow Host in every default request, ahead of any Cookie line.
const std::string kAgent = "User-Agent: Mozilla/3.0 (compatible; Xiuheng Library)\r\n";
const std::string kAccept = "Accept: text/html, */*\r\n";

// The length is the body's byte count, so the client reads exactly the body and the connection
// stays usable for another request.
std::string Ok(const std::string& body) // 200 with a length
{
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// ---- one answer per case ------------------------------------------------------------

struct TAnswerCase {
    const char* Name;
    std::vector<S::Step> Reply; // played after the request has been read
    TOutcome Expected;
    bool Kept; // the connection stays open for the next request
    // Read limit in milliseconds. Rows that expect Read Timeout lower it to 300 so they fail
    // quickly, and SlowButSteady sets 1000, longer than its 200 ms pause.
    int ReadTimeout = 2000;
};

class AnswerTest : public ::testing::TestWithParam<TAnswerCase> {};

// Each row gets its own server and client, so Accepts and Requests count only this exchange.
TEST_P(AnswerTest, GivesTheExpectedOutcome)
{
    const TAnswerCase& c = GetParam();
    // Every script first accepts the connection and reads the request, so a row's Reply is played
    // only once the request has arrived.
    std::vector<S::Step> script = {S::Accept(), S::Read()};
    script.insert(script.end(), c.Reply.begin(), c.Reply.end());
    TScriptedServer server(script);

    THttpClient client;

    client.ReadTimeout = 2000;
    client.ConnectTimeout = 2000;
    client.ReadTimeout = c.ReadTimeout;
    // The outcome is compared field by field. For a refused answer Message holds the status line;
    // for a failure it holds the error text.
    const TOutcome got = Fetch(client, server.Url(kDescriptorPath));

    EXPECT_EQ(got.Ok, c.Expected.Ok) << got;
    EXPECT_EQ(got.Message, c.Expected.Message);
    EXPECT_EQ(got.Code, c.Expected.Code);
    EXPECT_EQ(got.Body, c.Expected.Body);
    // Kept tells whether the client still holds the connection after the answer, which depends on
    // the answer's framing and its Connection headers.
    EXPECT_EQ(client.Connected(), c.Kept);
    // Busy must be cleared whether the exchange succeeded or failed.
    EXPECT_FALSE(client.Busy());
    // Redirects are never followed: one request, one connection.
    EXPECT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Accepts(), 1);
}

// Field order in TOutcome is Ok, Body, Message, Code. A success has an empty message and code 0.
TOutcome Success(std::string body) { return {true, std::move(body), "", 0}; }
// A refused answer is not Ok, yet it carries its status code, its whole status line as Message and
// whatever body it sent.
TOutcome Refused(int code, std::string statusLine, std::string body = "")
{
    return {false, std::move(body), std::move(statusLine), code};
}
// A failure has neither body nor code, only the error text.
TOutcome Failure(std::string message) { return {false, "", std::move(message), 0}; }

// The message the rows expect when the peer closes before the answer is complete.
const std::string kGraceful = "Connection Closed Gracefully.";
// Head of a chunked answer. Rows append chunk-size lines in hex, each followed by its data.
const std::string kChunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
// The 13 bytes of HTTP/1.1 404 and a space, plus 16371 x, make 16384 bytes. StatusLineAtTheLimit
// must pass at exactly that length, while one more byte, a 20000-byte header line or a 17001-byte
// chunk-size line must fail.
const std::string kLongStatus = "HTTP/1.1 404 " + std::string(16384 - 13, 'x');

// `count` header lines of 100 bytes each, CR LF included.
std::string Filler(int count)
{
    // Each line is 10 bytes of name, 88 of value and 2 of CR LF, 100 in all. 2000 lines give
    // 200000 bytes, which must pass; 2700 give 270000, which must fail. The header block limit
    // lies between the two.
    std::string lines;
    for (int i = 0; i < count; ++i)
        lines += "X-Filler: " + std::string(88, 'f') + "\r\n";
    return lines;
}
// EndlessContinueAnswers repeats a 33-byte interim answer 20000 times, 660000 bytes with no final
// answer, so only the header size bound can end it.
std::string Repeat(const std::string& text, int count)
{
    std::string all;
    for (int i = 0; i < count; ++i)
        all += text;
    return all;
}

// LengthOverTheCap announces 2147483648 bytes. ChunksOverTheCap announces a chunk of hex 10000001,
// which is 268435457 bytes, one past the 268435456-byte cap. ChunkSizeTooLarge gives 17 hex
// digits, more than 64 bits hold. ChunkLongerThanItsSize sends five bytes after a size of 3.
INSTANTIATE_TEST_SUITE_P(
    Answers, AnswerTest,
    ::testing::Values(
        TAnswerCase{"Length", {S::Send(Ok("hello"))}, Success("hello"), true},
        TAnswerCase{"LengthInPieces",
                    {S::Send("HTTP/1.1 200 OK\r\nContent-Len"), S::Pause(50), S::Send("gth:  6 \r\n\r\nabc"),
                     S::Pause(50), S::Send("def")},
                    Success("abcdef"), true},
        TAnswerCase{"ChunkedWithExtensionsAndTrailers",
                    {S::Send(kChunked + "5;name=value\r\nhello\r\n6 ; x=1\r\n world\r\n0\r\nX-Sum: abc\r\nX-More: 1\r\n\r\n")},
                    Success("hello world"), true},
        TAnswerCase{"ChunkedInPieces",
                    {S::Send(kChunked + "5\r\nhel"), S::Pause(50), S::Send("lo\r\n0\r\n"), S::Pause(50), S::Send("\r\n")},
                    Success("hello"), true},
        TAnswerCase{"ChunkedNamedInCapitals",
                    {S::Send("HTTP/1.1 200 OK\r\nTransfer-Encoding: Chunked\r\n\r\n2\r\nok\r\n0\r\n\r\n")},
                    Success("ok"), true},
        TAnswerCase{"UntilClose", {S::Send("HTTP/1.1 200 OK\r\n\r\nto the end"), S::Close()}, Success("to the end"), false},
        // A length that cannot be read is no reason to take whatever comes as the body.
        TAnswerCase{"LengthNotANumber",
                    {S::Send("HTTP/1.1 200 OK\r\nContent-Length: ten\r\n\r\nall of it"), S::Close()},
                    Failure("'ten' is not a valid content length"), false},
        TAnswerCase{"LengthBeyond64Bits",
                    {S::Send("HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999\r\n\r\nhello"), S::Close()},
                    Failure("'99999999999999999999' is not a valid content length"), false},
        TAnswerCase{"LengthNegative", {S::Send("HTTP/1.1 200 OK\r\nContent-Length: -5\r\n\r\nhello"), S::Close()},
                    Failure("'-5' is not a valid content length"), false},
        TAnswerCase{"LengthWithASign", {S::Send("HTTP/1.1 200 OK\r\nContent-Length: +5\r\n\r\nhello"), S::Close()},
                    Failure("'+5' is not a valid content length"), false},
        TAnswerCase{"LengthEmpty", {S::Send("HTTP/1.1 200 OK\r\nContent-Length:\r\n\r\nhello"), S::Close()},
                    Failure("'' is not a valid content length"), false},
        TAnswerCase{"RefusedWithLengthNotANumber",
                    {S::Send("HTTP/1.1 404 Not Found\r\nContent-Length: 1e3\r\n\r\nnope"), S::Close()},
                    Failure("'1e3' is not a valid content length"), false},
        // Kept as they are: the length wins over chunked framing, the first of two lengths
        // counts, and 1xx answers other than 100 fail.
        TAnswerCase{"LengthWinsOverChunked",
                    {S::Send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nContent-Length: 5\r\n\r\nhello")},
                    Success("hello"), true},
        TAnswerCase{"FirstOfTwoLengths",
                    {S::Send("HTTP/1.1 200 OK\r\nContent-Length: 3\r\nContent-Length: 5\r\n\r\nabc")}, Success("abc"),
                    true},
        TAnswerCase{"Processing", {S::Send("HTTP/1.1 102 Processing\r\n\r\n")}, Refused(102, "HTTP/1.1 102 Processing"),
                    true},
        TAnswerCase{"EarlyHints", {S::Send("HTTP/1.1 103 Early Hints\r\nLink: </s.css>\r\n\r\n" + Ok("late"))},
                    Refused(103, "HTTP/1.1 103 Early Hints"), true},
        TAnswerCase{"NoContent", {S::Send("HTTP/1.1 204 No Content\r\n\r\n")}, Success(""), true},
        TAnswerCase{"LengthZero", {S::Send(Ok(""))}, Success(""), true},
        TAnswerCase{"ContinueSkipped",
                    {S::Send("HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 100 Continue\r\nX-A: b\r\n\r\n" + Ok("ok"))},
                    Success("ok"), true},
        TAnswerCase{"MovedPermanently",
                    {S::Send("HTTP/1.1 301 Moved Permanently\r\nLocation: http://127.0.0.1:1/x\r\nContent-Length: 5\r\n\r\nmoved")},
                    Refused(301, "HTTP/1.1 301 Moved Permanently", "moved"), true},
        TAnswerCase{"Found",
                    {S::Send("HTTP/1.1 302 Found\r\nLocation: /x\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n")},
                    Refused(302, "HTTP/1.1 302 Found", "abc"), true},
        TAnswerCase{"OkWithLocation",
                    {S::Send("HTTP/1.1 200 OK\r\nlocation: /elsewhere\r\nContent-Length: 4\r\n\r\nbody")},
                    Refused(200, "HTTP/1.1 200 OK", "body"), true},
        TAnswerCase{"Unauthorized",
                    {S::Send("HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"x\"\r\nContent-Length: 6\r\n\r\ndenied")},
                    Refused(401, "HTTP/1.1 401 Unauthorized", "denied"), true},
        TAnswerCase{"ProxyAuthenticationRequired",
                    {S::Send("HTTP/1.1 407 Proxy Authentication Required\r\nContent-Length: 0\r\n\r\n")},
                    Refused(407, "HTTP/1.1 407 Proxy Authentication Required"), true},
        TAnswerCase{"NotFound", {S::Send("HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\nnot found")},
                    Refused(404, "HTTP/1.1 404 Not Found", "not found"), true},
        TAnswerCase{"ServerErrorUntilClose",
                    {S::Send("HTTP/1.1 500 Internal Server Error\r\nConnection: close\r\n\r\nbroken"), S::Close()},
                    Refused(500, "HTTP/1.1 500 Internal Server Error", "broken"), false},
        TAnswerCase{"StatusNotANumber", {S::Send("HTTP/1.1 OK\r\nContent-Length: 0\r\n\r\n")}, Refused(-1, "HTTP/1.1 OK"),
                    true},
        TAnswerCase{"NotModifiedHasNoBody", {S::Send("HTTP/1.1 304 Not Modified\r\n\r\n")},
                    Refused(304, "HTTP/1.1 304 Not Modified"), true},
        TAnswerCase{"ConnectionClose",
                    {S::Send("HTTP/1.1 200 OK\r\nConnection:  Close \r\nContent-Length: 2\r\n\r\nok")}, Success("ok"), false},
        TAnswerCase{"ProxyConnectionClose",
                    {S::Send("HTTP/1.1 200 OK\r\nProxy-Connection: close\r\nContent-Length: 2\r\n\r\nok")}, Success("ok"),
                    false},
        TAnswerCase{"ShortBody", {S::Send("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabcd"), S::Close()},
                    Failure(kGraceful), false},
        TAnswerCase{"ChunkedCutShort", {S::Send(kChunked + "5\r\nhello\r\n"), S::Close()}, Failure(kGraceful), false},
        TAnswerCase{"ChunkCutShort", {S::Send(kChunked + "a\r\nhello"), S::Close()}, Failure(kGraceful), false},
        TAnswerCase{"ClosedBeforeStatus", {S::Close()}, Failure(kGraceful), false},
        TAnswerCase{"ClosedInsideHeaders", {S::Send("HTTP/1.1 200 OK\r\nContent-Le"), S::Close()}, Failure(kGraceful),
                    false},
        TAnswerCase{"ResetInsideBody",
                    {S::Send("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc"), S::Pause(50), S::Reset()},
                    Failure("Socket Error # 10054\r\nConnection reset by peer."), false},
        TAnswerCase{"ChunkSizeNotHex", {S::Send(kChunked + "zz\r\nhello\r\n0\r\n\r\n")},
                    Failure("'zz' is not a valid chunk size"), false},
        TAnswerCase{"ChunkSizeTooLarge", {S::Send(kChunked + "fffffffffffffffff\r\n")},
                    Failure("'fffffffffffffffff' is not a valid chunk size"), false},
        // Bodies over 256 MB are refused before anything is read or reserved.
        TAnswerCase{"LengthOverTheCap", {S::Send("HTTP/1.1 200 OK\r\nContent-Length: 2147483648\r\n\r\nabc")},
                    Failure("Download larger than 268435456 bytes."), false},
        TAnswerCase{"ChunksOverTheCap", {S::Send(kChunked + "10000001\r\n" + std::string(5, 'a'))},
                    Failure("Download larger than 268435456 bytes."), false},
        TAnswerCase{"ChunkLongerThanItsSize", {S::Send(kChunked + "3\r\nhello\r\n0\r\n\r\n")},
                    Failure("Chunk data longer than its size"), false},
        TAnswerCase{"StatusLineAtTheLimit", {S::Send(kLongStatus + "\r\nContent-Length: 0\r\n\r\n")},
                    Refused(404, kLongStatus), true},
        TAnswerCase{"StatusLineOverTheLimit", {S::Send(kLongStatus + "y\r\n\r\n")}, Failure("Max line length exceeded."),
                    false},
        TAnswerCase{"HeaderLineOverTheLimit",
                    {S::Send("HTTP/1.1 200 OK\r\nX-Long: " + std::string(20000, 'h') + "\r\nContent-Length: 0\r\n\r\n")},
                    Failure("Max line length exceeded."), false},
        // The whole header block is bounded too, 100 answers before the real one included.
        TAnswerCase{"HeaderBlockUnderItsLimit",
                    {S::Send("HTTP/1.1 200 OK\r\n" + Filler(2000) + "Content-Length: 2\r\n\r\nok")}, Success("ok"), true},
        TAnswerCase{"HeaderBlockOverItsLimit", {S::Send("HTTP/1.1 200 OK\r\n" + Filler(2700))},
                    Failure("Max header size exceeded."), false},
        TAnswerCase{"EndlessContinueAnswers", {S::Send(Repeat("HTTP/1.1 100 Continue\r\nX-A: b\r\n\r\n", 20000))},
                    Failure("Max header size exceeded."), false},
        TAnswerCase{"ChunkSizeLineOverTheLimit", {S::Send(kChunked + "1" + std::string(17000, ' ') + "\r\n")},
                    Failure("Max line length exceeded."), false},
        TAnswerCase{"NeverAnswers", {}, Failure("Read Timeout"), false, 300},
        TAnswerCase{"SilentInsideBody", {S::Send("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc")},
                    Failure("Read Timeout"), false, 300},
        // The failure while taking a refused answer's body replaces the status line.
        TAnswerCase{"RefusedBodyNeverEnds", {S::Send("HTTP/1.1 404 Not Found\r\nContent-Length: 100\r\n\r\nabc")},
                    Failure("Read Timeout"), false, 300},
        TAnswerCase{"SlowButSteady",
                    {S::Send("HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\nabc"), S::Pause(200), S::Send("def")},
                    Success("abcdef"), true, 1000}),
    [](const ::testing::TestParamInfo<TAnswerCase>& info) { return std::string(info.param.Name); });

// ---- what goes on the wire ---------------------------------------------------------

TEST(HttpRequest, DescriptorRequestIsExact)
{
    TScriptedServer server({S::Accept(), S::Read(), S::Send(Ok("ClientVersion=2\r\n"))});
    THttpClient client;
    client.ReadTimeout = 2000;
    // Host is written in mixed case to show that the Host header repeats the URL's text as given,
    // port included.
    const std::string host = "LocalHost:" + std::to_string(server.Port());
    // The fragment after # is not sent: the request line carries only the path.
    const TOutcome got = Fetch(client, "http://" + host + kDescriptorPath + "#section");
    ASSERT_TRUE(got.Ok) << got;
    EXPECT_EQ(got.Body, "ClientVersion=2\r\n");
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0],
              "GET " + kDescriptorPath + " HTTP/1.1\r\nHost: " + host + "\r\n" + kAccept + kAgent + "\r\n");
}

TEST(HttpRequest, HostOnPort80HasNoPort)
{
    std::unique_ptr<TScriptedServer> server;
    try {
        // Listening on port 80 can need rights the test run may lack. If the server cannot be
        // made, the test is skipped rather than failed.
        server = std::make_unique<TScriptedServer>(std::vector<S::Step>{S::Accept(), S::Read(), S::Send(Ok("x"))},
                                                   "127.0.0.2", 80);
    } catch (const std::exception&) {
        GTEST_SKIP() << "port 80 of 127.0.0.2 is not ours to listen on";
    }
    THttpClient client;
    client.ReadTimeout = 2000;
    // With port 80 the URL names no port, and the Host header must not add one. Percent escapes
    // and the query go out exactly as written.
    const TOutcome got = Fetch(client, "http://127.0.0.2/a%20b/c.txt?x=1&y=%41");
    ASSERT_TRUE(got.Ok) << got;
    ASSERT_EQ(server->Requests().size(), 1u);
    EXPECT_EQ(server->Requests()[0], "GET /a%20b/c.txt?x=1&y=%41 HTTP/1.1\r\nHost: 127.0.0.2\r\n" + kAccept + kAgent + "\r\n");
}

TEST(HttpRequest, EveryHeaderInItsPlace)
{
    // Every optional header is filled, so the expected text fixes the order in which BuildGet
    // writes them. BuildGet's third argument becomes the Cookie line, written last.
    THttpRequestHeaders h;
    h.Connection = "keep-alive";
    h.ContentVersion = "1";
    h.ContentEncoding = "identity";
    h.ContentLanguage = "zh";
    h.ContentType = "text/plain";
    h.CacheControl = "no-cache";
    h.Date = "d";
    h.Expires = "e";
    h.LastModified = "lm";
    h.Pragma = "no-cache";
    h.CustomHeaders = {"X-One: 1", "X-Two: 2"};
    h.ProxyConnection = "keep-alive";
    h.AcceptCharset = "gbk";
    h.AcceptEncoding = "identity";
    h.AcceptLanguage = "zh-CN";
    h.From = "ops@localhost";
    h.Referer = "http://localhost/";
    h.IfModifiedSince = "ims";
    h.Range = "bytes=0-";
    h.Authorization = "Basic eA==";
    h.ProxyAuthorization = "Basic eQ==";
    h.Accept.clear(); // an empty value leaves its line out
    // Host comes from BuildGet's second argument and lands between Proxy-Connection and
    // Accept-Charset, and Cache-control keeps its lower-case c.
    EXPECT_EQ(h.BuildGet("/p", "h:81", "a=1"),
              "GET /p HTTP/1.1\r\n"
              "Connection: keep-alive\r\nContent-Version: 1\r\nContent-Encoding: identity\r\n"
              "Content-Language: zh\r\nContent-Type: text/plain\r\nCache-control: no-cache\r\nDate: d\r\n"
              "Expires: e\r\nLast-Modified: lm\r\nPragma: no-cache\r\nX-One: 1\r\nX-Two: 2\r\n"
              "Proxy-Connection: keep-alive\r\nHost: h:81\r\nAccept-Charset: gbk\r\n"
              "Accept-Encoding: identity\r\nAccept-Language: zh-CN\r\nFrom: ops@localhost\r\n"
              "Referer: http://localhost/\r\n" + kAgent + "If-Modified-Since: ims\r\nRange: bytes=0-\r\n"
              "Authorization: Basic eA==\r\nProxy-Authorization: Basic eQ==\r\nCookie: a=1\r\n\r\n");
}

TEST(HttpRequest, UrlSplitting)
{
    // Each row gives a URL and the six parts, as text, that THttpUrl::Parse must split it into.
    struct Row {
        const char* Url;
        const char* Protocol;
        const char* User;
        const char* Password;
        const char* Host;
        const char* Port;
        const char* Document;
    } rows[] = {
        {"http://u:p@Host.example:8080/a/b?q=1#frag", "http", "u", "p", "Host.example", "8080", "/a/b?q=1"},
        {"http://host", "http", "", "", "host", "80", "/"},
        {"http://host:/x", "http", "", "", "host", "80", "/x"},
        {"host/x y", "http", "", "", "host", "80", "/x y"},        // no scheme: http; sent as written
        {"https://host/", "https", "", "", "host", "443", "/"},
        {"HTTP://user@host:81/", "http", "user", "", "host", "81", "/"},
    };
    // The rows show the defaults. No scheme means http; a missing or empty port means 80 for http
    // and 443 for https; a missing path means a slash. The scheme is lower-cased and the fragment
    // is dropped.
    for (const Row& r : rows) {
        const THttpUrl u = THttpUrl::Parse(r.Url);
        EXPECT_EQ(u.Protocol, r.Protocol) << r.Url;
        EXPECT_EQ(u.Username, r.User) << r.Url;
        EXPECT_EQ(u.Password, r.Password) << r.Url;
        EXPECT_EQ(u.Host, r.Host) << r.Url;
        EXPECT_EQ(u.Port, r.Port) << r.Url;
        EXPECT_EQ(u.Document, r.Document) << r.Url;
    }
    // A port that is not a number, or that is past 65535, throws EConvertError instead of yielding
    // a URL.
    EXPECT_THROW(THttpUrl::Parse("http://host:http/"), platform::EConvertError);
    EXPECT_THROW(THttpUrl::Parse("http://host:70000/"), platform::EConvertError);
}

TEST(HttpRequest, LongLinesAreFolded)
{
    const std::string longCookie =
        "Cookie: first=aaaaaaaaaaaaaaaaaaaa; second=bbbbbbbbbbbbbbbbbbbb; third=cccccccccccccccccccc; fourth=dd";
    // No piece may exceed 78 characters. Breaks fall after a semicolon and its space, with the
    // semicolon staying on the first piece, and each later piece starts with one space.
    EXPECT_EQ(FoldHeaderLine(longCookie),
              (std::vector<std::string>{"Cookie: first=aaaaaaaaaaaaaaaaaaaa; second=bbbbbbbbbbbbbbbbbbbb;",
                                        " third=cccccccccccccccccccc; fourth=dd"}));
    // At a comma the comma stays on the first piece.
    const std::string list = "Accept: " + std::string(60, 'a') + "," + std::string(30, 'b');
    EXPECT_EQ(FoldHeaderLine(list), (std::vector<std::string>{"Accept: " + std::string(60, 'a') + ",",
                                                               " " + std::string(30, 'b')}));
    // Exactly 78 characters fit; a line with nowhere to break stays whole.
    const std::string fits = "X: " + std::string(75, 'f');
    // fits is 3 plus 75, exactly 78 characters, so it comes back as one piece.
    EXPECT_EQ(FoldHeaderLine(fits), std::vector<std::string>{fits});
    const std::string solid = "X-" + std::string(100, 's');
    // solid has no space to break at, so it stays whole although it is 102 characters long.
    EXPECT_EQ(FoldHeaderLine(solid), std::vector<std::string>{solid});
    // The only break here is the space after X:, so the first piece is just X:, and the rest, too
    // long by itself, goes on one line.
    EXPECT_EQ(FoldHeaderLine("X: " + std::string(100, 's')),
              (std::vector<std::string>{"X:", " " + std::string(100, 's')}));
    // Many pieces, none longer than 78 characters, none with trailing spaces.
    std::string words = "X-Words:";
    // Each word is followed by two spaces, so pieces would end in blanks unless the folding drops
    // them.
    for (int i = 0; i < 60; ++i)
        words += " word" + std::to_string(i) + "  ";
    const auto pieces = FoldHeaderLine(words);
    EXPECT_GT(pieces.size(), 3u);
    std::string joined;
    for (const std::string& p : pieces) {
        EXPECT_LE(p.size(), 78u) << p;
        EXPECT_NE(p.back(), ' ') << p;
        joined += p;
    }
    // Only the start is compared, since dropping blanks at the breaks changes the joined text
    // further on.
    EXPECT_EQ(joined.substr(0, 20), words.substr(0, 20));
}

TEST(HttpRequest, CookiesAreStoredSentBackAndFolded)
{
    // Header names match without regard to case, so the set-cookie and Set-cookie2 lines are
    // stored like Set-Cookie. Each of the later lines carries a reason to be kept back.
    const std::string setCookies = "HTTP/1.1 200 OK\r\n"
                                   "Set-Cookie: a=1; Path=/\r\n"
                                   "set-cookie: b=2; path=/zelmoc_\r\n"
                                   "Set-cookie2: c=3; Version=1\r\n"
                                   "Set-Cookie: empty=; Path=/\r\n"
                                   "Set-Cookie: gone=4; Max-Age=0\r\n"
                                   "Set-Cookie: old=5; Expires=Thu, 01 Jan 1970 00:00:00 GMT\r\n"
                                   "Set-Cookie: alien=6; Domain=example.com\r\n"
                                   "Set-Cookie: deep=7; Path=/other\r\n"
                                   "Content-Length: 0\r\n\r\n";
    const std::string longValue(60, 'v');
    // Three exchanges on one connection. Cookies from the first answer go out with the second
    // request, and the second answer adds a cookie with a 60-character value that lengthens the
    // third request's Cookie line.
    TScriptedServer server({S::Accept(), S::Read(), S::Send(setCookies), S::Read(),
                            S::Send("HTTP/1.1 200 OK\r\nSet-Cookie: long=" + longValue + "\r\nContent-Length: 0\r\n\r\n"),
                            S::Read(), S::Send(Ok(""))});
    THttpClient client;
    client.ReadTimeout = 2000;
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(Fetch(client, server.Url(kDescriptorPath)).Ok);

    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 3u);
    // The port differs from run to run, so the expected Host line is built from it.
    const std::string host = "Host: 127.0.0.1:" + std::to_string(server.Port()) + "\r\n";
    const std::string head = "GET " + kDescriptorPath + " HTTP/1.1\r\n" + host + kAccept + kAgent;
    EXPECT_EQ(requests[0], head + "\r\n");
    // Longest path first; empty, expired, foreign and other-path cookies stay home.
    EXPECT_EQ(requests[1], head + "Cookie: c=3; b=2; a=1\r\n\r\n");
    // The Cookie line has grown past 78 characters: folded at "; " into two lines.
    EXPECT_EQ(requests[2], head + "Cookie: c=3;\r\n long=" + longValue + "; b=2; a=1\r\n\r\n");
    // The cookie answers kept the connection open, so all three requests used the single accept.
    EXPECT_EQ(server.Accepts(), 1);
}

// A server that sets cookie after cookie gets neither unbounded memory nor an unbounded
// request: the newest cookies are kept, and the Cookie header stops at its size limit.
TEST(HttpRequest, CookiesKeptAndSentAreBounded)
{
    // Names run from c0000 to c0999, zero-padded, so each name shows its place in the sending
    // order.
    const int sent = 1000;
    auto name = [](int i) {
        char text[16];
        std::snprintf(text, sizeof text, "c%04d", i);
        return std::string(text);
    };
    const std::string value(20, 'v');
    std::string answer = "HTTP/1.1 200 OK\r\n";
    for (int i = 0; i < sent; ++i)
        answer += "Set-Cookie: " + name(i) + "=" + value + "\r\n";
    answer += "Set-Cookie: " + name(sent - 1) + "=replaced\r\n"; // replaces, takes no more room
    answer += "Content-Length: 0\r\n\r\n";
    TScriptedServer server({S::Accept(), S::Read(), S::Send(answer), S::Read(), S::Send(Ok(""))});
    THttpClient client;
    client.ReadTimeout = 2000;
    ASSERT_TRUE(Fetch(client, server.Url("/")).Ok);

    // When the store is full the oldest cookies go, so the survivors are the last MaxCookies
    // names, front to back in sending order, and c0999 holds its replaced value.
    const auto& kept = client.CookieManager().Cookies();
    ASSERT_EQ(kept.size(), TCookieStore::MaxCookies);
    const int firstKept = sent - static_cast<int>(TCookieStore::MaxCookies);
    EXPECT_EQ(kept.front().Name, name(firstKept)); // the oldest went first
    EXPECT_EQ(kept.back().Name, name(sent - 1));
    EXPECT_EQ(kept.back().Value, "replaced");

    ASSERT_TRUE(Fetch(client, server.Url("/")).Ok);
    ASSERT_EQ(server.Requests().size(), 2u);
    // Unfold the Cookie header of the second request.
    const std::string request = server.Requests()[1];
    const auto start = request.find("\r\nCookie: ");
    ASSERT_NE(start, std::string::npos);
    std::string cookie;
    // Continuation lines begin with a space. Joining them keeps that space, which restores the
    // semicolon-and-space that the fold split. The loop stops at the first line that does not
    // begin with a space.
    for (std::size_t pos = start + 2;;) {
        const auto end = request.find("\r\n", pos);
        cookie += request.substr(pos, end - pos);
        pos = end + 2;
        if (request[pos] != ' ')
            break;
    }
    // Drops the header name so that only the list of pairs remains.
    cookie.erase(0, std::string("Cookie: ").size());
    // As many as fit, oldest first; one too long for the room left stays home, a shorter
    // one after it still goes.
    std::string expected;
    int next = firstKept;
    // Each further pair takes 28 bytes: 2 for the separator, 5 for the name, 1 for the equals sign
    // and 20 for the value. Pairs are added while the next one still fits within MaxCookieHeader.
    for (; expected.size() + 28 <= TCookieStore::MaxCookieHeader; ++next)
        expected += (expected.empty() ? "" : "; ") + name(next) + "=" + value;
    // c0999=replaced needs only 16 bytes with its separator, so it still fits after the long pairs
    // have stopped fitting.
    expected += "; " + name(sent - 1) + "=replaced";
    // Makes sure the cut came before the last cookie, so the test does exercise a skipped cookie
    // followed by one that is sent.
    ASSERT_LT(next, sent - 1);
    EXPECT_EQ(cookie, expected);
    EXPECT_LE(cookie.size(), TCookieStore::MaxCookieHeader);
}

TEST(HttpRequest, CookieExpiryAndReplacement)
{
    TCookieStore store;
    const std::time_t now = 1'700'000'000; // November 2023
    // Each Store call takes the Set-Cookie text, the host and path of the request, and the time to
    // judge expiry against.
    store.Store("s=1; Max-Age=60", "h", "/", now);
    store.Store("t=1; Expires=Wed, 09 Jun 2100 10:18:14 GMT", "h", "/", now);
    store.Store("u=1; expires=Sunday, 06-Nov-94 08:49:37 GMT", "h", "/", now); // long past: not kept
    store.Store("v=1", "h", "/", now);
    // All the kept cookies share the path /, and they come out in the order they were stored.
    EXPECT_EQ(store.CookieHeader("h", "/x"), "s=1; t=1; v=1");
    store.Store("v=2", "h", "/", now);
    // Storing v again replaces its value and keeps its place instead of adding a second v.
    EXPECT_EQ(store.CookieHeader("h", "/x"), "s=1; t=1; v=2");
    store.Store("t=; Max-Age=0", "h", "/", now); // the server deletes it
    // Sixty-one seconds later s has outlived its Max-Age of 60, and t was removed by Max-Age=0, so
    // only v is left.
    store.DropExpired(now + 61);
    EXPECT_EQ(store.CookieHeader("h", "/x"), "v=2");
    store.Store("sec=1; Secure", "h", "/", now);
    store.Store("sub=1; Domain=.example.com", "www.example.com", "/", now);
    EXPECT_EQ(store.CookieHeader("h", "/x"), "v=2");
    // The Secure cookie is sent only when the third argument is true.
    EXPECT_EQ(store.CookieHeader("h", "/x", true), "v=2; sec=1");
    EXPECT_EQ(store.CookieHeader("a.example.com", "/"), "sub=1");
    EXPECT_EQ(store.CookieHeader("badexample.com", "/"), "");
    // An asctime-style date and an RFC 1123 date for the same moment parse to equal values. Text
    // that is no date gives no value.
    EXPECT_EQ(ParseCookieDate("Sun Nov  6 08:49:37 1994"), ParseCookieDate("Sun, 06 Nov 1994 08:49:37 GMT"));
    EXPECT_FALSE(ParseCookieDate("tomorrow").has_value());
}

// ---- what a body may cost ------------------------------------------------------------

// The body's room grows with what arrives, not with what the server announces.
TEST(HttpBody, RoomGrowsWithTheBytesThatCame)
{
    // Both answers announce far more than they send. One has a Content-Length of 200000000, the
    // other a chunk of hex ffffff0, which is 268435440 bytes, just under the cap, so neither is
    // refused before reading.
    struct Row {
        const char* Name;
        std::string Answer;
    } rows[] = {
        {"length", "HTTP/1.1 200 OK\r\nContent-Length: 200000000\r\n\r\nabcde"},
        {"chunk", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" "ffffff0\r\nabcde"},
    };
    for (const Row& row : rows) {
        TScriptedServer server({S::Accept(), S::Read(), S::Send(row.Answer), S::Close()});
        THttpClient client;
        client.ReadTimeout = 2000;
        std::string target;
        try {
            // Get fills target as bytes arrive. The close after five bytes ends it with
            // EConnClosedGracefully and leaves the five bytes in target.
            client.Get(server.Url("/"), target);
            ADD_FAILURE() << row.Name << ": a cut body was taken as whole";
        } catch (const EConnClosedGracefully&) {
        }
        EXPECT_EQ(target, "abcde") << row.Name;
        // Less than 1 MiB of room for five bytes shows that the announced size was not reserved up
        // front.
        EXPECT_LT(target.capacity(), 1u << 20) << row.Name;
    }
}

// A large body's room runs ahead of what came, but at most fourfold, and not past what the
// server announces.
TEST(HttpBody, LargeRoomStaysNearTheBytesThatCame)
{
    // 6 MiB are sent. With 200000000 announced the room may reach 24 MiB at most; when the
    // announcement is exact it may exceed 6 MiB by at most 1 MiB.
    const std::string sent(6u << 20, 'x');
    struct Row {
        const char* Name;
        std::size_t Announced;
        bool Whole;
    } rows[] = {
        {"announces far more", 200000000, false},
        {"announces what it sends", sent.size(), true},
    };
    for (const Row& row : rows) {
        TScriptedServer server({S::Accept(), S::Read(),
                                S::Send("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(row.Announced) + "\r\n\r\n" + sent),
                                S::Close()});
        THttpClient client;
        client.ReadTimeout = 2000;
        std::string target;
        try {
            client.Get(server.Url("/"), target);
            EXPECT_TRUE(row.Whole) << row.Name << ": a cut body was taken as whole";
        } catch (const EConnClosedGracefully&) {
            EXPECT_FALSE(row.Whole) << row.Name;
        }
        // Either way every byte sent must be in target, including when the body was cut short.
        EXPECT_TRUE(target == sent) << row.Name << ": " << target.size() << " bytes";
        EXPECT_LE(target.capacity(), 4 * sent.size()) << row.Name;
        if (row.Whole) {
            EXPECT_LE(target.capacity(), sent.size() + (1u << 20)) << row.Name;
        }
    }
}

// A body without a length, or in chunks, is counted as it comes.
TEST(HttpBody, BodiesStopAtTheCap)
{
    const std::string untilClose = "HTTP/1.1 200 OK\r\n\r\n";
    struct Row {
        std::string Answer;
        bool Fits;
    } rows[] = {
        {untilClose + std::string(10, 'b'), true},
        {untilClose + std::string(11, 'b'), false},
        {kChunked + "6\r\nabcdef\r\n4\r\nghij\r\n0\r\n\r\n", true},
        {kChunked + "6\r\nabcdef\r\n5\r\nghijk\r\n0\r\n\r\n", false},
    };
    for (const Row& row : rows) {
        TScriptedServer server({S::Accept(), S::Read(), S::Send(row.Answer), S::Close()});
        THttpClient client;
        client.ReadTimeout = 2000;
        // A cap of 10 bytes. Ten until-close bytes, or chunks of 6 and 4, fit exactly; 11 bytes,
        // or chunks of 6 and 5, fail with the cap in the message.
        client.MaxBodySize = 10;
        const TOutcome got = Fetch(client, server.Url("/"));
        EXPECT_EQ(got.Ok, row.Fits) << got;
        EXPECT_EQ(got.Message, row.Fits ? "" : "Download larger than 10 bytes.") << row.Answer;
    }
}

// ---- the connection between requests ------------------------------------------------

TEST(HttpConnection, KeptWhileTheAnswersAllowIt)
{
    // Four exchanges on one connection, each framed by a length, so the client never needs a new
    // connection.
    TScriptedServer server({S::Accept(), S::Read(), S::Send(Ok("one")), S::Read(), S::Send(Ok("two")), S::Read(),
                            S::Send("HTTP/1.1 404 Not Found\r\nContent-Length: 4\r\n\r\nnope"), S::Read(),
                            S::Send(Ok("four"))});
    THttpClient client;
    client.ReadTimeout = 2000;
    EXPECT_EQ(Fetch(client, server.Url("/1")).Body, "one");
    EXPECT_EQ(Fetch(client, server.Url("/2")).Body, "two");
    EXPECT_EQ(Fetch(client, server.Url("/3")).Code, 404); // its body was taken: still in step
    EXPECT_EQ(Fetch(client, server.Url("/4")).Body, "four");
    EXPECT_EQ(server.Accepts(), 1);
    EXPECT_EQ(server.Requests().size(), 4u);
}

TEST(HttpConnection, ReopenedAfterCloseAnswerServerCloseOrFailure)
{
    // Four connections in turn. The first ends by a Connection: close answer, the second by the
    // server closing after its answer, and the third by a read timeout on a body announced as 5
    // bytes of which 1 arrives. The fourth must still work.
    TScriptedServer server({
        S::Accept(), S::Read(), S::Send("HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: 1\r\n\r\na"),
        S::Accept(), S::Read(), S::Send(Ok("b")), S::Close(),                      // closed while idle
        S::Accept(), S::Read(), S::Send("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nc"), // cut short by a timeout
        S::Accept(), S::Read(), S::Send(Ok("d")),
    });
    THttpClient client;
    // 300 ms keeps the third exchange's timeout short.
    client.ReadTimeout = 300;
    EXPECT_EQ(Fetch(client, server.Url("/a")).Body, "a");
    EXPECT_EQ(Fetch(client, server.Url("/b")).Body, "b");
    // Waits until the server has run its first seven steps, the close included, so the next
    // request meets a connection the peer has already closed.
    ASSERT_TRUE(server.WaitSteps(7));
    EXPECT_EQ(Fetch(client, server.Url("/c")).Message, "Read Timeout");
    EXPECT_EQ(Fetch(client, server.Url("/d")).Body, "d");
    // One accept per request: none of the three ways of ending a connection left it in use.
    EXPECT_EQ(server.Accepts(), 4);
}

TEST(HttpConnection, BytesBeyondTheAnswerAreNotTakenForTheNext)
{
    // Stray bytes after a whole answer would be read as the next answer's status line.
    TScriptedServer server({S::Accept(), S::Read(), S::Send(Ok("a") + "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nstray"),
                            S::Accept(), S::Read(), S::Send(Ok("b"))});
    THttpClient client;
    client.ReadTimeout = 2000;
    EXPECT_EQ(Fetch(client, server.Url("/a")).Body, "a");
    EXPECT_EQ(Fetch(client, server.Url("/b")).Body, "b");
    // The second request needed a new accept, because the client dropped the connection that still
    // held bytes after a whole answer.
    EXPECT_EQ(server.Accepts(), 2);
}

TEST(HttpConnection, OtherPortGetsItsOwnConnection)
{
    // The first server must accept twice. Moving to the second server ends the client's connection
    // to the first, so the third request connects anew.
    TScriptedServer first({S::Accept(), S::Read(), S::Send(Ok("1")), S::Accept(), S::Read(), S::Send(Ok("3"))});
    TScriptedServer second({S::Accept(), S::Read(), S::Send(Ok("2"))});
    THttpClient client;
    client.ReadTimeout = 2000;
    EXPECT_EQ(Fetch(client, first.Url("/")).Body, "1");
    EXPECT_EQ(Fetch(client, second.Url("/")).Body, "2");
    EXPECT_EQ(Fetch(client, first.Url("/")).Body, "3");
    EXPECT_EQ(first.Accepts(), 2);
    EXPECT_EQ(second.Accepts(), 1);
}

TEST(HttpConnection, SocketErrors)
{
    // A port that was free a moment ago: nobody listens there.
    platform::Socket probe = platform::Socket::CreateTcp();
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    // Binding to port 0 lets the system pick a free port, which getsockname then reads back.
    ASSERT_EQ(::bind(probe.Handle(), reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::getsockname(probe.Handle(), reinterpret_cast<sockaddr*>(&addr), &len), 0);
    // Closing the probe frees the port again, so a connect to it finds no listener.
    probe.Close();
    const std::string closedUrl = "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/";

    for (int connectTimeout : {0, 1000}) { // directly, and on the helper thread
        THttpClient client;
        client.ReadTimeout = 2000;
        client.ConnectTimeout = connectTimeout;
        // Both connect paths must report a refused connection with the same message and leave the
        // client unconnected.
        EXPECT_EQ(Fetch(client, closedUrl).Message, "Socket Error # 10061\r\nConnection refused.");
        EXPECT_FALSE(client.Connected());
        // The empty label makes the resolver give up at once, without asking any server.
        EXPECT_EQ(Fetch(client, "http://no..such.host/x").Message, "Socket Error # 11001\r\nHost not found.");
    }
}

// ---- the window while the exchange waits --------------------------------------------

// A listener whose queue is full: a further connect waits for the server's SYN-ACK.
struct TStuckListener {
    // Listener gets a backlog of 0, and Filler connects to it without ever being accepted. This
    // takes up the queue, so later connects are left waiting.
    platform::Socket Listener = platform::Socket::CreateTcp();
    platform::Socket Filler = platform::Socket::CreateTcp();
    std::uint16_t Port = 0;
    TStuckListener()
    {
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        // Any failed step throws, since the tests need the port of a listener that really exists.
        if (::bind(Listener.Handle(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0
            || ::listen(Listener.Handle(), 0) != 0
            || ::getsockname(Listener.Handle(), reinterpret_cast<sockaddr*>(&addr), &len) != 0)
            throw std::runtime_error("no listener");
        Port = ntohs(addr.sin_port);
        Filler.Connect("127.0.0.1", Port);
    }
};

TEST(HttpWindow, SlowConnectServesTheWindowThenTimesOut)
{
    // stuck must outlive the fetch, since its listener and filler keep the port's queue full.
    TStuckListener stuck;
    TAntiFreeze antiFreeze;
    THttpClient client(&antiFreeze);
    // 600 ms with steps of 125 ms gives at least four full steps, hence the count of four.
    client.ConnectTimeout = 600;
    int ticks = 0;
    QTimer timer;
    // A Qt timer firing every 50 ms is counted only if the client's waits run the event loop.
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(50);

    const auto start = std::chrono::steady_clock::now();
    const TOutcome got = Fetch(client, "http://127.0.0.1:" + std::to_string(stuck.Port) + "/");
    const auto waited = std::chrono::steady_clock::now() - start;

    EXPECT_EQ(got.Message, "Connect timed out.");
    // The wait lasts at least the whole connect limit, so the timeout is not cut short.
    EXPECT_GE(waited, std::chrono::milliseconds(600));
    // Served after every 125 ms step.
    EXPECT_GE(antiFreeze.ProcessCount(), 4);
    EXPECT_GE(ticks, 2);
    EXPECT_FALSE(client.Connected());
}

TEST(HttpWindow, ConnectServesTheWindowAtLeastOnce)
{
    TScriptedServer server({S::Accept(), S::Read(), S::Send(Ok("x"))});
    bool served = false;
    // A zero-delay single shot runs only when Qt events are processed, so served tells whether the
    // connect served the window.
    QTimer::singleShot(0, [&] { served = true; });
    TAntiFreeze antiFreeze;
    THttpClient client(&antiFreeze); // limit 0: with the anti-freeze, still a stepped connect
    ASSERT_TRUE(Fetch(client, server.Url("/")).Ok);
    EXPECT_TRUE(served);
    EXPECT_EQ(antiFreeze.ProcessCount(), 1); // the answer came at once: no read wait served it

    // Without an anti-freeze nothing of the window runs inside the exchange.
    TScriptedServer again({S::Accept(), S::Read(), S::Send(Ok("x"))});
    bool servedAgain = false;
    QTimer::singleShot(0, [&] { servedAgain = true; });
    THttpClient plain;
    // No anti-freeze here. Connect and read limits are set, yet nothing runs the event loop.
    plain.ReadTimeout = 2000;
    plain.ConnectTimeout = 1000;
    ASSERT_TRUE(Fetch(plain, again.Url("/")).Ok);
    EXPECT_FALSE(servedAgain);
    // Runs the pending single shot while servedAgain still exists, so its lambda does not fire
    // later against a variable that is gone.
    QCoreApplication::processEvents();
}

TEST(HttpWindow, ReadWaitsServeTheWindowOnlyAfterSilence)
{
    TAntiFreeze antiFreeze;
    // Waits of a second, so that a busy machine's scheduling cannot move an answer from one
    // wait into the next.
    antiFreeze.IdleTimeOut = 1000;
    THttpClient client(&antiFreeze);
    client.ReadTimeout = 2000; // waits of 1000 ms, then 1000 ms
    {
        // The answer comes within the first wait: the window is not served by the read.
        TScriptedServer server({S::Accept(), S::Read(), S::Pause(100), S::Send(Ok("quick"))});
        EXPECT_TRUE(Fetch(client, server.Url("/")).Ok);
        EXPECT_EQ(antiFreeze.ProcessCount(), 1); // the connect's step only
    }
    {
        // The answer comes during the last wait: served once, after the first.
        TScriptedServer server({S::Accept(), S::Read(), S::Pause(1500), S::Send(Ok("late"))});
        const int before = antiFreeze.ProcessCount();
        EXPECT_EQ(Fetch(client, server.Url("/")).Body, "late");
        EXPECT_EQ(antiFreeze.ProcessCount() - before, 2); // connect step + first silent wait
    }
    {
        // No answer at all: served after both waits, then "Read Timeout".
        TScriptedServer server({S::Accept(), S::Read()});
        const int before = antiFreeze.ProcessCount();
        EXPECT_EQ(Fetch(client, server.Url("/")).Message, "Read Timeout");
        // Three: the connect's step and one after each of the two silent waits of 1000 ms.
        EXPECT_EQ(antiFreeze.ProcessCount() - before, 3);
    }
}

TEST(HttpWindow, UnlimitedReadServesTheWindowEveryIdleStretch)
{
    TScriptedServer server({S::Accept(), S::Read(), S::Pause(700), S::Send(Ok("finally"))});
    TAntiFreeze antiFreeze;
    THttpClient client(&antiFreeze);
    // A read limit of 0 means no limit. The client keeps waiting through the 700 ms pause and
    // serves the window after each idle stretch.
    client.ReadTimeout = 0;
    EXPECT_EQ(Fetch(client, server.Url("/")).Body, "finally");
    // The connect's step plus at least two during the silence.
    EXPECT_GE(antiFreeze.ProcessCount(), 1 + 2);
}

// A server that sends a byte now and then never runs out the read limit: the window is
// served on a steady beat all the same, and the whole exchange has a limit of its own.
std::vector<S::Step> Trickle(const std::string& head, int bytes, int everyMs)
{
    // The head goes out at once, then one t after each pause, so the server is never silent for
    // longer than everyMs.
    std::vector<S::Step> script = {S::Accept(), S::Read(), S::Send(head)};
    for (int i = 0; i < bytes; ++i) {
        script.push_back(S::Pause(everyMs));
        script.push_back(S::Send("t"));
    }
    return script;
}

TEST(HttpWindow, TrickleStillServesTheWindowSteadily)
{
    // 24 bytes of body sent 50 ms apart take about 1.2 seconds, well inside both 10-second limits.
    TScriptedServer server(Trickle("HTTP/1.1 200 OK\r\nContent-Length: 24\r\n\r\n", 24, 50));
    TAntiFreeze antiFreeze;
    THttpClient client(&antiFreeze);
    client.ConnectTimeout = 10000;
    client.ReadTimeout = 10000; // never runs out: a byte comes every 50 ms
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(20);
    EXPECT_EQ(Fetch(client, server.Url("/")).Body, std::string(24, 't'));
    // 1.2 s of trickle: served about every 250 ms, not only at the connect.
    EXPECT_GE(antiFreeze.ProcessCount(), 1 + 3);
    EXPECT_GE(ticks, 3);
}

TEST(HttpWindow, EndlessTrickleEndsAtTheTotalLimit)
{
    EXPECT_EQ(THttpClient().TotalTimeout, 120000);
    for (const bool withAntiFreeze : {true, false}) {
        // Far longer than the limit, one byte each 100 ms: the read limit never runs out.
        TScriptedServer server(Trickle("HTTP/1.1 200 OK\r\n\r\n", 100, 100));
        TAntiFreeze antiFreeze;
        THttpClient client(withAntiFreeze ? &antiFreeze : nullptr);
        client.ReadTimeout = 1000;
        // 800 ms for the whole exchange, against a 1000 ms read limit that the trickle never runs
        // out. The check runs once with an anti-freeze and once without.
        client.TotalTimeout = 800;
        const auto start = std::chrono::steady_clock::now();
        const TOutcome got = Fetch(client, server.Url("/"));
        // The message names the total limit in milliseconds.
        EXPECT_EQ(got.Message, "Download not finished within 800 ms.") << got;
        EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(800));
        EXPECT_LT(server.StepsDone(), 3 + 2 * 100); // it did not wait for the server to finish
        // A timed-out exchange does not keep the connection.
        EXPECT_FALSE(client.Connected());
    }
}

TEST(HttpWindow, SecondRequestWhileBusyIsRefused)
{
    // The 400 ms pause keeps the outer request outstanding while the nested one is tried.
    TScriptedServer server({S::Accept(), S::Read(), S::Pause(400), S::Send(Ok("first"))});
    TAntiFreeze antiFreeze;
    THttpClient client(&antiFreeze);
    client.ReadTimeout = 1000; // waits of 750 ms and 250 ms
    client.ConnectTimeout = 1000;
    TOutcome nested;
    bool ran = false;
    // Runs during the connect's step, while the client is busy.
    QTimer::singleShot(0, [&] {
        ran = true;
        // While the outer Fetch waits, Busy is already true.
        EXPECT_TRUE(client.Busy());
        // A nested Fetch on the same client during its own exchange must be refused without
        // sending anything.
        nested = Fetch(client, server.Url("/nested"));
    });
    EXPECT_EQ(Fetch(client, server.Url("/")).Body, "first");
    ASSERT_TRUE(ran);
    EXPECT_FALSE(nested.Ok);
    EXPECT_EQ(nested.Message, "The HTTP client is busy with another request.");
    // Only the outer request reached the server.
    EXPECT_EQ(server.Requests().size(), 1u);
    EXPECT_FALSE(client.Busy());
}

} // namespace
