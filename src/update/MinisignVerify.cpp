/*
 * Verifies a parsed minisign signature against a public key and a message. It checks the key id
 * first, then the file signature, then the trusted-comment signature, and raises at the first one
 * that fails.
 */
#include "MinisignVerify.h"

#include "platform/Exceptions.h"

#include <sodium.h>

#include <cstring>
#include <vector>

namespace update {

void VerifyMinisign(const TMinisignPublicKey& key, const TMinisignSignature& signature, const std::string& message)
{
    // libsodium must be initialised before its other calls; calling this again once it has
    // succeeded is harmless.
    if (sodium_init() < 0)
        throw platform::Exception("libsodium could not be initialised");
    if (signature.KeyId != key.KeyId)
        throw platform::Exception("signed by key " + MinisignKeyIdText(signature.KeyId) + ", not by the update key " +
                                  MinisignKeyIdText(key.KeyId));

    const auto* bytes = reinterpret_cast<const unsigned char*>(message.data());
    unsigned char digest[crypto_generichash_BYTES_MAX];
    std::size_t length = message.size();
    if (signature.Prehashed) {
        // Unkeyed BLAKE2b with the 64-byte maximum output, which is the digest "ED" signatures
        // cover; bytes then points at this digest.
        crypto_generichash(digest, sizeof digest, bytes, message.size(), nullptr, 0);
        bytes = digest;
        length = sizeof digest;
    }
    if (crypto_sign_verify_detached(signature.Signature.data(), bytes, length, key.Key.data()) != 0)
        throw platform::Exception("the signature does not match the file");

    // minisign refuses a signature whose trusted comment was changed; so do we, though the
    // comment itself is used for nothing.
    std::vector<unsigned char> global(signature.Signature.begin(), signature.Signature.end());
    // The signed message is the 64 signature bytes followed directly by the comment text.
    global.insert(global.end(), signature.TrustedComment.begin(), signature.TrustedComment.end());
    if (crypto_sign_verify_detached(signature.GlobalSignature.data(), global.data(), global.size(), key.Key.data()) != 0)
        throw platform::Exception("the signature over the trusted comment does not hold");
}

} // namespace update
