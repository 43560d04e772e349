/*
 * Drives the installed minisign binary through posix_spawn. The constructor makes an unencrypted
 * key pair in the object's temporary directory and reads the key id and the base64 key line out of
 * the .pub file. Sign writes the message to a file there, has minisign sign it with the secret
 * key, and returns the text of the .minisig file it wrote. Each run of minisign must exit with
 * status 0, or std::runtime_error is thrown.
 */
#include "TMinisignKeyPair.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <spawn.h>

#include <stdexcept>
#include <vector>

extern char** environ;

namespace {

// Runs minisign with its arguments, standard input from /dev/null, output discarded.
void RunMinisign(std::vector<std::string> args)
{
    args.insert(args.begin(), TMinisignKeyPair::Binary);
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard input comes from /dev/null, so minisign cannot sit waiting on input from the
    // terminal.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, TMinisignKeyPair::Binary, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    // Fails on a spawn error, a failed wait, death by a signal or a nonzero exit status;
    // args.at(1) is the mode flag, -G or -S.
    if (spawned != 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("minisign " + args.at(1) + " failed");
}

} // namespace

bool TMinisignKeyPair::Available() { return ::access(Binary, X_OK) == 0; }

TMinisignKeyPair::TMinisignKeyPair()
{
    RunMinisign({"-G", "-W", "-p", FDir.File("key.pub"), "-s", FDir.File("key.sec")});
    const std::string pub = TTempDir::Read(FDir.File("key.pub")).value_or("");
    // "untrusted comment: minisign public key <id>\n<key line>\n"
    const std::size_t lineEnd = pub.find('\n');
    const std::string comment = pub.substr(0, lineEnd);
    // The key id is the last blank-separated word of the comment line.
    FKeyIdText = comment.substr(comment.rfind(' ') + 1);
    // Takes the text between the first and the second LF; with no second LF the length wraps
    // around and substr takes the rest of the file.
    FKeyLine = pub.substr(lineEnd + 1, pub.find('\n', lineEnd + 1) - lineEnd - 1);
    if (FKeyLine.empty() || FKeyIdText.empty())
        throw std::runtime_error("minisign wrote no public key");
}

std::string TMinisignKeyPair::Sign(const std::string& message, bool legacy, const std::string& trustedComment) const
{
    // The same message file is overwritten on every call, so the .minisig read back always belongs
    // to the latest message.
    const std::string file = FDir.File("message");
    TTempDir::Write(file, message);
    std::vector<std::string> args = {"-S", "-s", FDir.File("key.sec"), "-m", file, "-t", trustedComment};
    if (legacy)
        args.push_back("-l");
    RunMinisign(args);
    return TTempDir::Read(file + ".minisig").value_or("");
}
