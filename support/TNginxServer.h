#pragma once
// A real nginx for tests and benchmarks: started as our own child on a free loopback
// port, with its configuration, logs, pid file, temp paths and document root in a
// private temporary directory. Stopped (only that child) and cleaned up on destruction.

#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

class TNginxServer {
public:
    static constexpr const char* Binary = "/usr/sbin/nginx";
    static bool Available();

    // extraServerConfig goes into the server block (locations, returns ...).
    explicit TNginxServer(const std::string& extraServerConfig = {});
    ~TNginxServer();
    TNginxServer(const TNginxServer&) = delete;
    TNginxServer& operator=(const TNginxServer&) = delete;

    std::uint16_t Port() const { return FPort; }
    std::string Url(const std::string& path) const;
    // The document root; files written here are served.
    const std::string& Root() const { return FRoot; }
    // Writes a file under the root (directories created), readable by the workers.
    void WriteFile(const std::string& relativePath, const std::string& content) const;
    // Lines of the access log: "<connection> <connection_requests> <status> <request>",
    // once it has atLeast lines (or after a few seconds).
    std::vector<std::string> AccessLog(std::size_t atLeast = 0) const;

private:
    void Start();
    std::vector<std::string> ReadAccessLog() const;
    // A private directory under the temporary one, removed with everything in it afterwards.
    struct TOwnDir {
        TOwnDir();
        ~TOwnDir();
        TOwnDir(const TOwnDir&) = delete;
        TOwnDir& operator=(const TOwnDir&) = delete;
        std::string Path; // without a trailing '/'
    };
    TOwnDir FTemp;
    const std::string FDir = FTemp.Path;
    const std::string FRoot = FDir + "/www";
    std::string FExtra;
    std::uint16_t FPort = 0;
    pid_t FPid = -1;
};
