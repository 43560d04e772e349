#pragma once
// minisign's key and signature formats, read as minisign writes them. Reading only: the
// checking is MinisignVerify's, with libsodium.
//
// A public key's key line is the base64 of "Ed", an 8-byte key id and the 32-byte Ed25519
// key. A signature file (.minisig) is four lines:
//   untrusted comment: <text>
//   <base64 of the algorithm ("Ed" or "ED"), the signer's 8-byte key id and the 64-byte signature>
//   trusted comment: <text>
//   <base64 of the 64-byte signature over the signature above followed by the trusted comment>
// "Ed" signs the file's bytes, "ED" the BLAKE2b-512 digest of them (minisign's default).

#include <array>
#include <cstdint>
#include <string>

namespace update {

using TMinisignKeyId = std::array<std::uint8_t, 8>;
using TEd25519Signature = std::array<std::uint8_t, 64>;

struct TMinisignPublicKey {
    TMinisignKeyId KeyId{};
    std::array<std::uint8_t, 32> Key{};
};

struct TMinisignSignature {
    bool Prehashed = false;
    TMinisignKeyId KeyId{};
    TEd25519Signature Signature{};
    // The text after "trusted comment: ", as it stands. It is covered by GlobalSignature
    // and checked with it, but says nothing the tool relies on.
    std::string TrustedComment;
    TEd25519Signature GlobalSignature{};
};

// Raise platform::Exception saying what is wrong when the text is not in the format.
TMinisignPublicKey ReadMinisignPublicKey(const std::string& keyLine);
TMinisignSignature ReadMinisignSignature(const std::string& text);

// A key id as minisign prints it: the eight bytes as a little-endian number in upper-case hex,
// without leading zeros.
std::string MinisignKeyIdText(const TMinisignKeyId& keyId);

} // namespace update
