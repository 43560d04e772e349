/*
 * Runs a real nginx master as a direct child process against a configuration written into a
 * private temporary directory. Construction creates the document root and opens the directories to
 * other users. Start then repeatedly picks a loopback port, writes nginx.conf, spawns nginx and
 * polls until the port accepts a connection; after five failed tries it throws with the error log.
 * The destructor stops the child with SIGTERM and waits for it. FTemp, declared first, is
 * destroyed last, so the directory is removed only after nginx is gone. WriteFile and AccessLog
 * work on the root and the access log inside that same directory.
 */
#include "TNginxServer.h"

#include "platform/UniqueFd.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace fs = std::filesystem;

namespace {

// Binding to port 0 lets the kernel choose a free port, which getsockname then reports. Nothing
// holds the port afterwards, so another process may take it before nginx binds; Start's retry
// covers that. Returns 0 when bind or getsockname fails.
std::uint16_t FreeLoopbackPort()
{
    const platform::UniqueFd socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    const int fd = socket.Get();
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    std::uint16_t port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
        port = ntohs(addr.sin_port);
    return port;
}

// True once something is listening on the loopback port; a fresh socket is used for each probe.
bool Accepts(std::uint16_t port)
{
    const platform::UniqueFd socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    const int fd = socket.Get();
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(port);
    return ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
}

} // namespace

TNginxServer::TOwnDir::TOwnDir()
{
    std::string pattern = (fs::temp_directory_path() / "xh-nginx-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so pattern becomes the real path. The directory is
    // created with mode 0700.
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("nginx: cannot make its directory");
    Path = pattern;
}

TNginxServer::TOwnDir::~TOwnDir()
{
    std::error_code ec;
    // The error_code overload keeps the destructor from throwing; any failure to remove is
    // ignored.
    fs::remove_all(Path, ec);
}

// Only checks that the fixed binary path is executable, not that it works.
bool TNginxServer::Available() { return ::access(Binary, X_OK) == 0; }

TNginxServer::TNginxServer(const std::string& extraServerConfig) : FExtra(extraServerConfig)
{
    // FDir and FRoot are already set from FTemp, because members are initialised in declaration
    // order before this body. The chmods below are needed because mkdtemp made FDir private to its
    // owner.
    fs::create_directories(FRoot);
    // Workers may run as another user when we are root: let them in.
    ::chmod(FDir.c_str(), 0755);
    ::chmod(FRoot.c_str(), 0755);
    Start();
}

void TNginxServer::Start()
{
    // Each of the 5 attempts takes a new port, rewrites the configuration and gets up to 10
    // seconds to come up.
    for (int attempt = 0; attempt < 5; ++attempt) {
        FPort = FreeLoopbackPort();
        {
            // The inner block closes the stream, so the file is complete before nginx reads it.
            std::ofstream conf(FDir + "/nginx.conf");
            // Every file nginx writes (pid, logs, temp bodies) is placed under FDir, so nothing
            // outside it is touched. The log format gives the connection serial number, the
            // request's number on that connection, the status and the request line. FExtra is
            // pasted verbatim into the server block.
            conf << "worker_processes 1;\n"
                 << "pid " << FDir << "/nginx.pid;\n"
                 << "error_log " << FDir << "/error.log;\n"
                 << "events { worker_connections 64; }\n"
                 << "http {\n"
                 << "  log_format conn '$connection $connection_requests $status $request';\n"
                 << "  access_log " << FDir << "/access.log conn;\n"
                 << "  client_body_temp_path " << FDir << "/body;\n"
                 << "  proxy_temp_path " << FDir << "/proxy;\n"
                 << "  fastcgi_temp_path " << FDir << "/fastcgi;\n"
                 << "  uwsgi_temp_path " << FDir << "/uwsgi;\n"
                 << "  scgi_temp_path " << FDir << "/scgi;\n"
                 << "  default_type application/octet-stream;\n"
                 << "  sendfile on;\n"
                 << "  keepalive_timeout 60s;\n"
                 << "  server {\n"
                 << "    listen 127.0.0.1:" << FPort << ";\n"
                 << "    root " << FRoot << ";\n"
                 << FExtra << "\n"
                 << "  }\n"
                 << "}\n";
        }
        const std::string conf = FDir + "/nginx.conf";
        const std::string errorLog = FDir + "/error.log";
        // -p sets the prefix, and -e sends even pre-configuration errors to the private log.
        // "daemon off;" keeps the master in the foreground, so FPid is nginx itself and waitpid
        // can see it exit.
        std::vector<std::string> args = {Binary, "-p", FDir + "/", "-e", errorLog, "-c", conf, "-g", "daemon off;"};
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        if (::posix_spawn(&FPid, Binary, nullptr, nullptr, argv.data(), environ) != 0)
            throw std::runtime_error("nginx: cannot start");

        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            // With WNOHANG, waitpid returns the pid only once the child has exited, and that call
            // reaps it; the attempt ends early.
            if (::waitpid(FPid, &status, WNOHANG) == FPid) {
                FPid = -1;
                break; // it gave up, most likely on the port: try another
            }
            if (Accepts(FPort))
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // If the port still did not accept after 10 seconds, the child is killed and reaped before
        // the next attempt.
        if (FPid > 0) {
            ::kill(FPid, SIGKILL);
            ::waitpid(FPid, nullptr, 0);
            FPid = -1;
        }
    }
    // Reached only after all five attempts fail; the message carries the whole error log, and
    // carries nothing more when the log is missing.
    std::ifstream log(FDir + "/error.log");
    std::stringstream text;
    text << log.rdbuf();
    throw std::runtime_error("nginx did not start: " + text.str());
}

TNginxServer::~TNginxServer()
{
    // Blocks until the master has exited, so the directory removal that follows never runs under a
    // live nginx.
    if (FPid > 0) {
        // Fast shutdown of our own master; it takes its worker along.
        ::kill(FPid, SIGTERM);
        ::waitpid(FPid, nullptr, 0);
    }
}

std::string TNginxServer::Url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(FPort) + path;
}

void TNginxServer::WriteFile(const std::string& relativePath, const std::string& content) const
{
    // relative_path drops a leading root, so "/x/y" also lands at FRoot/x/y.
    const fs::path path = fs::path(FRoot) / fs::path(relativePath).relative_path();
    // Any ".." substring is refused, even inside a name such as "a..b". The check runs before
    // anything is created.
    if (relativePath.find("..") != std::string::npos)
        throw std::invalid_argument("nginx: path outside the root");
    fs::create_directories(path.parent_path());
    // Walks upward from the file's directory and stops at FRoot, which already has 0755. For
    // "a/b/c.txt" it opens FRoot/a/b and then FRoot/a.
    for (fs::path dir = path.parent_path(); dir.string().size() > FRoot.size(); dir = dir.parent_path())
        ::chmod(dir.c_str(), 0755);
    std::ofstream out(path, std::ios::binary);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    // The stream is closed first, so the mode is set on the finished file.
    out.close();
    ::chmod(path.c_str(), 0644);
}

std::vector<std::string> TNginxServer::AccessLog(std::size_t atLeast) const
{
    // nginx logs a request just after it has sent the answer: give it a moment.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Polls every 10 ms. At the 5-second deadline it returns whatever lines exist, even if fewer
    // than atLeast; with atLeast 0 the first read is returned.
    for (;;) {
        auto lines = ReadAccessLog();
        if (lines.size() >= atLeast || std::chrono::steady_clock::now() >= deadline)
            return lines;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

std::vector<std::string> TNginxServer::ReadAccessLog() const
{
    // A missing log gives an empty list.
    std::ifstream in(FDir + "/access.log");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}
