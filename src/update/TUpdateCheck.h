#pragma once
// The update check behind the hidden button BtnChkUpdate: fetch Version.inf, and when it
// names another version, download both packed scripts, record the version and the step
// counts, and remove the deployed scripts so the next item unpacks the new ones.
//
// Everything comes over plain HTTP and ends up run as root, so nothing is taken on the
// server's word: Version.inf must carry the publisher's minisign signature (Version.inf.minisig,
// fetched right after it on the same connection), checked over its exact bytes before any
// value is read from it, and it must give the SHA-256 of both packed files, so that the
// signature covers them too.
//
// An update is all or nothing: both packed files are downloaded into temporary files
// beside the old ones and replace them (by rename) only when both arrived whole, matched
// their published digests and system.ini has been written.

#include "config/Face.h"
#include "config/TConfig.h"

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace update {

class THttpClient;
class TPendingFile;

class TUpdateCheck {
public:
    // Directories end in '/'. `baseUrls` is the update base URL list (one entry).
    // `publicKey` is the key line of the publisher's minisign public key.
    TUpdateCheck(config::TFace& face, config::TConfig& config, THttpClient& http, std::vector<std::string> baseUrls,
                 std::string programDir, std::string scriptDir, std::string publicKey);

    // The check. Refused while an item runs or another check waits on the network.
    void BtnChkUpdateClick();
    // A check is under way (waiting on the network).
    bool Busy() const { return FBusy; }

    // Fetches a file of the update server into `body`. On failure leaves `body` as it was,
    // adds "获取配置错误:" and the failure's message to the log, and returns false.
    // `server` receives the index of the base URL that served it.
    bool FetchUpdateText(const std::string& fileName, std::string& body, std::size_t& server);
    // Fetches a file of the update server and stores it whole under `destination` when it
    // matches its SHA-256 (hex, either letter case). On failure nothing is left at
    // `destination`, `failure` says why, and the result is false.
    bool DownloadUpdateFile(const std::string& fileName, const std::string& destination, const std::string& sha256,
                            std::string& failure);

private:
    // GET of base URL + file name, the first entry first; a second entry (if any) is tried
    // when the first fails. Raises the first failure when none succeeds; `firstFailure`
    // receives its message, `server` the index of the entry that served.
    std::string Fetch(const std::string& fileName, std::string* firstFailure, std::size_t* server = nullptr);
    // Fetches the descriptor's signature from the server that served it and checks it over
    // the descriptor's bytes; raises saying why when it does not hold.
    void VerifyDescriptor(const std::string& descriptor, std::size_t server);
    // One GET with the check's time limits; running out of memory is a failure like others.
    void Get(const std::string& url, std::string& body);
    // Puts the downloaded files in place of the old ones and records the new version in
    // system.ini, or leaves everything as it was and raises.
    void Install(std::initializer_list<TPendingFile*> files, const std::string& steps, const std::string& version);
    // Logs "<prefix><reason>" (nothing for an empty reason) and shows the failure.
    void Fail(const char* prefix, const std::string& reason);

    config::TFace& FFace;
    config::TConfig& FConfig;
    THttpClient& FHttp;
    std::vector<std::string> FBaseUrls;
    std::string FProgramDir;
    std::string FScriptDir;
    std::string FPublicKey;
    bool FBusy = false;
};

} // namespace update
