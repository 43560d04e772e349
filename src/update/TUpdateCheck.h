#pragma once
// The update check behind the hidden button BtnChkUpdate: fetch Version.inf, and when it
// names another version, download both packed scripts, record the version and the step
// counts, and remove the deployed scripts so the next item unpacks the new ones.
//
// An update is all or nothing: both packed files are downloaded into temporary files
// beside the old ones and replace them (by rename) only when both arrived whole, matched
// their published digests (where the descriptor gives them) and system.ini has been written.

#include "hardening/Face.h"
#include "hardening/TConfig.h"

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

class THttpClient;
class TPendingFile;

class TUpdateCheck {
public:
    // Directories end in '/'. `baseUrls` is the update base URL list (one entry).
    TUpdateCheck(TFace& face, TConfig& config, THttpClient& http, std::vector<std::string> baseUrls,
                 std::string programDir, std::string scriptDir);

    // The check. Refused while an item runs or another check waits on the network.
    void BtnChkUpdateClick();
    // A check is under way (waiting on the network).
    bool Busy() const { return FBusy; }

    // Fetches a file of the update server into lines. On failure leaves `lines` as they were,
    // adds "获取配置错误:" and the failure's message to the log, and returns false.
    bool FetchUpdateText(const std::string& fileName, std::vector<std::string>& lines);
    // Fetches a file of the update server and stores it whole under `destination`, checking
    // its SHA-256 (lower-case hex) when one is given. On failure nothing is left at
    // `destination`, `failure` says why, and the result is false.
    bool DownloadUpdateFile(const std::string& fileName, const std::string& destination, const std::string& sha256,
                            std::string& failure);

private:
    // GET of base URL + file name, the first entry first; a second entry (if any) is tried
    // when the first fails. Raises the first failure when none succeeds; `firstFailure`
    // receives its message.
    std::string Fetch(const std::string& fileName, std::string* firstFailure);
    // One GET with the check's time limits; running out of memory is a failure like others.
    void Get(const std::string& url, std::string& body);
    // Puts the downloaded files in place of the old ones and records the new version in
    // system.ini, or leaves everything as it was and raises.
    void Install(std::initializer_list<TPendingFile*> files, const std::string& steps, const std::string& version);
    void Fail(const std::string& reason);

    TFace& FFace;
    TConfig& FConfig;
    THttpClient& FHttp;
    std::vector<std::string> FBaseUrls;
    std::string FProgramDir;
    std::string FScriptDir;
    bool FBusy = false;
};
