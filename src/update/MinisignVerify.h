#pragma once
// Checks a minisign signature with libsodium, as `minisign -V` does: the signer's key id,
// the Ed25519 signature over the message (or over its BLAKE2b-512 digest, for "ED"), and the
// signature over the trusted comment.

#include "MinisignFormat.h"

#include <string>

namespace update {

// Returns when `signature` is this key's valid signature over exactly `message`; raises
// platform::Exception saying why not otherwise.
void VerifyMinisign(const TMinisignPublicKey& key, const TMinisignSignature& signature, const std::string& message);

} // namespace update
