/*
 * Parses minisign public key lines and four-line signature files into fixed-size fields, decoding
 * each base64 line with libsodium and demanding its exact byte length. Any mismatch raises
 * platform::Exception naming the fault, so a returned structure holds complete fields, but nothing
 * in it has been verified yet. MinisignKeyIdText turns a key id into the hex text minisign prints.
 */
#include "MinisignFormat.h"

#include "platform/Exceptions.h"

#include <sodium.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace update {

namespace {

// minisign's own limits on a comment line, with its prefix.
constexpr std::size_t kMaxUntrustedLine = 1024 + 19;
constexpr std::size_t kMaxTrustedLine = 8192 + 17;

// Marked [[noreturn]] so callers can use it like a throw: nothing after a failed check runs.
[[noreturn]] void Malformed(const std::string& what)
{
    throw platform::Exception("not a minisign signature: " + what);
}

// Exactly `size` bytes from standard base64 with padding, or nothing.
bool DecodeBase64(const std::string& text, std::uint8_t* out, std::size_t size)
{
    std::size_t length = 0;
    const char* end = nullptr;
    // The end pointer must reach the end of the text and the decoded length must equal size.
    // Trailing characters fail, and so does a shorter payload, such as 40 bytes where 42 are
    // wanted.
    return sodium_base642bin(out, size, text.data(), text.size(), nullptr, &length, &end,
                             sodium_base64_VARIANT_ORIGINAL) == 0 &&
           end == text.data() + text.size() && length == size;
}

// Lines end at LF, a CR before it is dropped; a last line without its LF counts.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        const std::size_t next = end == std::string::npos ? text.size() : end + 1;
        if (end == std::string::npos)
            end = text.size();
        // Example: "a\r\nb" yields "a" and "b"; a final "\n" adds no empty line.
        if (end > start && text[end - 1] == '\r')
            --end;
        lines.emplace_back(text, start, end - start);
        start = next;
    }
    return lines;
}

bool StartsWith(const std::string& line, const char* prefix)
{
    return line.compare(0, std::strlen(prefix), prefix) == 0;
}

} // namespace

TMinisignPublicKey ReadMinisignPublicKey(const std::string& keyLine)
{
    std::uint8_t bytes[2 + 8 + 32];
    if (!DecodeBase64(keyLine, bytes, sizeof bytes))
        throw platform::Exception("not a minisign public key: the key line is not 42 bytes in base64");
    if (bytes[0] != 'E' || bytes[1] != 'd')
        throw platform::Exception("not a minisign public key: the algorithm is not Ed25519");
    TMinisignPublicKey key;
    std::memcpy(key.KeyId.data(), bytes + 2, key.KeyId.size());
    std::memcpy(key.Key.data(), bytes + 2 + key.KeyId.size(), key.Key.size());
    return key;
}

TMinisignSignature ReadMinisignSignature(const std::string& text)
{
    // This is checked before splitting, since an empty text yields no lines and would otherwise
    // only be reported as having 0 lines.
    if (text.empty())
        Malformed("the file is empty");
    const std::vector<std::string> lines = Lines(text);
    if (lines.size() < 4)
        Malformed("it has " + std::to_string(lines.size()) + " lines, not 4");
    // Blank lines after the fourth, such as those from trailing newlines, are accepted; any text
    // there is not.
    for (std::size_t extra = 4; extra < lines.size(); ++extra)
        if (!lines[extra].empty())
            Malformed("there is more after its fourth line");
    if (!StartsWith(lines[0], "untrusted comment: ") || lines[0].size() > kMaxUntrustedLine)
        Malformed("the first line is not an untrusted comment");
    if (!StartsWith(lines[2], "trusted comment: ") || lines[2].size() > kMaxTrustedLine)
        Malformed("the third line is not a trusted comment");

    TMinisignSignature signature;
    std::uint8_t bytes[2 + 8 + 64];
    if (!DecodeBase64(lines[1], bytes, sizeof bytes))
        Malformed("the signature line is not 74 bytes in base64");
    if (bytes[0] == 'E' && bytes[1] == 'd')
        signature.Prehashed = false;
    else if (bytes[0] == 'E' && bytes[1] == 'D')
        signature.Prehashed = true;
    else
        Malformed("unknown signature algorithm");
    std::memcpy(signature.KeyId.data(), bytes + 2, signature.KeyId.size());
    std::memcpy(signature.Signature.data(), bytes + 2 + signature.KeyId.size(), signature.Signature.size());
    // The comment is kept unchanged after its prefix, because the global signature covers exactly
    // these bytes.
    signature.TrustedComment = lines[2].substr(std::strlen("trusted comment: "));
    if (!DecodeBase64(lines[3], signature.GlobalSignature.data(), signature.GlobalSignature.size()))
        Malformed("the trusted comment's signature is not 64 bytes in base64");
    return signature;
}

std::string MinisignKeyIdText(const TMinisignKeyId& keyId)
{
    std::uint64_t number = 0;
    // Reading the bytes from last to first makes the first byte the lowest: bytes 01 02 00 00 00
    // 00 00 00 give 0x201, printed as "201".
    for (auto byte = keyId.rbegin(); byte != keyId.rend(); ++byte)
        number = (number << 8) | *byte;
    // Sixteen hex digits at most, plus the terminating NUL.
    char text[17];
    std::snprintf(text, sizeof text, "%llX", static_cast<unsigned long long>(number));
    return text;
}

} // namespace update
