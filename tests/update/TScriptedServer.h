#pragma once
// A loopback HTTP peer for tests: listens on 127.0.0.1 at a free port and plays a
// script on its own thread: accept, read one request (recorded byte for byte), send
// bytes, pause, close. After the last step it keeps its connection open until it is
// destroyed.

#include "platform/UniqueFd.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class TScriptedServer {
public:
    struct Step {
        enum Kind { Accept, Read, Send, Pause, Close, Reset } What;
        std::string Data;
        int Ms = 0;
    };
    static Step Accept() { return {Step::Accept, {}, 0}; }
    static Step Read() { return {Step::Read, {}, 0}; }
    static Step Send(std::string bytes) { return {Step::Send, std::move(bytes), 0}; }
    static Step Pause(int ms) { return {Step::Pause, {}, ms}; }
    static Step Close() { return {Step::Close, {}, 0}; }
    // Closes with a reset instead of an orderly close.
    static Step Reset() { return {Step::Reset, {}, 0}; }

    // Throws std::runtime_error when the address cannot be had.
    explicit TScriptedServer(std::vector<Step> script, const char* address = "127.0.0.1", std::uint16_t port = 0);
    ~TScriptedServer();
    TScriptedServer(const TScriptedServer&) = delete;
    TScriptedServer& operator=(const TScriptedServer&) = delete;

    std::uint16_t Port() const { return FPort; }
    std::string Url(const std::string& path) const;
    const std::string& Address() const { return FAddress; }

    // What the peer has seen so far.
    std::vector<std::string> Requests() const;
    int Accepts() const { return FAccepts.load(); }
    int StepsDone() const { return FStepsDone.load(); }
    // Waits until n steps have been played (or the time is up); true when they have.
    bool WaitSteps(int n, int timeoutMs = 10000) const;

private:
    void Play();
    // Waits for fd to become readable or the stop signal; false on stop.
    bool WaitReadable(int fd, int timeoutMs);

    std::vector<Step> FScript;
    platform::UniqueFd FListen;
    platform::UniqueFd FConn;
    platform::UniqueFd FStopRead, FStopWrite;
    std::string FAddress;
    std::uint16_t FPort = 0;
    std::string FPending; // bytes read past the end of the last request
    mutable std::mutex FMutex;
    mutable std::condition_variable FChanged;
    std::vector<std::string> FRequests;
    std::atomic<int> FAccepts{0};
    std::atomic<int> FStepsDone{0};
    std::thread FThread;
};
