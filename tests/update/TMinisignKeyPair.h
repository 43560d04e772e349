#pragma once
// A minisign key pair of the test's own, made and used with the real minisign (as a
// publisher would), in a private temporary directory removed afterwards.

#include "common/TempDir.h"

#include <string>

class TMinisignKeyPair {
public:
    static constexpr const char* Binary = "/usr/bin/minisign";
    static bool Available();

    // Makes the key pair (unencrypted secret key). Throws std::runtime_error when minisign fails.
    TMinisignKeyPair();

    // The base64 key line of the public key file, as the tool is built with.
    const std::string& KeyLine() const { return FKeyLine; }
    // The key id as the public key file's comment gives it.
    const std::string& KeyIdText() const { return FKeyIdText; }
    // The text of the .minisig file for `message`: minisign's default (prehashed) format, or
    // the legacy one that signs the bytes themselves.
    std::string Sign(const std::string& message, bool legacy = false,
                     const std::string& trustedComment = "xiuheng test") const;

private:
    TTempDir FDir;
    std::string FKeyLine;
    std::string FKeyIdText;
};
