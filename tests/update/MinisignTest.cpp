// minisign's formats and signature check, against signatures made by the real minisign:
// what it writes verifies; a changed file, another key, a changed trusted comment and every
// kind of damaged file are refused with a reason.

#include "TMinisignKeyPair.h"

#include "platform/Exceptions.h"
#include "update/MinisignFormat.h"
#include "update/MinisignVerify.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <functional>

using namespace update;

namespace {

// The descriptor signed throughout; its Steps line holds the first "2,2", which the one-byte case
// edits.
const std::string kDescriptor = "ClientVersion=2030.01.01\r\nSteps=2,2,2,2,2,2\r\nSystemSha256=00\r\n";

// The message of the exception `action` raises; "(none)" when it returns.
std::string Refusal(const std::function<void()>& action)
{
    // Only platform::Exception becomes a refusal; any other exception, such as a
    // std::runtime_error from running minisign, leaves through the caller and fails the test.
    try {
        action();
    } catch (const platform::Exception& error) {
        return error.Message();
    }
    return "(none)";
}

std::string Check(const std::string& keyLine, const std::string& signatureFile, const std::string& message)
{
    // Both the key line and the signature file are parsed inside the lambda, so a malformed key or
    // file comes back as its refusal text, just as a failed verification does.
    return Refusal([&] { VerifyMinisign(ReadMinisignPublicKey(keyLine), ReadMinisignSignature(signatureFile), message); });
}

// The file's lines, each with its LF.
std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    // An empty text gives no lines, and a last line without an LF is kept as it stands, so
    // Join(SplitLines(x)) gives x back unchanged.
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end + 1 - start));
        start = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

std::string Join(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line;
    return text;
}

// Decodes line `index` (base64), lets `edit` change the bytes, and encodes it again.
std::string EditDecoded(const std::string& signatureFile, std::size_t index, const std::function<void(QByteArray&)>& edit)
{
    std::vector<std::string> lines = SplitLines(signatureFile);
    // trimmed drops the line's LF (or CR LF) before decoding; the edited bytes get a plain LF
    // back, so any CR on that line is lost.
    QByteArray bytes = QByteArray::fromBase64(QByteArray::fromStdString(lines.at(index)).trimmed());
    edit(bytes);
    lines[index] = bytes.toBase64().toStdString() + "\n";
    return Join(lines);
}

class Minisign : public ::testing::Test {
protected:
    void SetUp() override
    {
        // GTEST_SKIP in SetUp also skips the test body, so FKeys is only used when minisign is
        // installed.
        if (!TMinisignKeyPair::Available())
            GTEST_SKIP() << "minisign is not installed (./scripts/deps installs it)";
        FKeys = std::make_unique<TMinisignKeyPair>();
    }
    std::unique_ptr<TMinisignKeyPair> FKeys;
};

} // namespace

TEST_F(Minisign, WhatMinisignWritesVerifies)
{
    // Each check runs for both formats minisign writes: the default prehashed one, and the legacy
    // one made with -l.
    for (const bool legacy : {false, true}) {
        SCOPED_TRACE(legacy ? "legacy Ed" : "prehashed ED");
        const std::string file = FKeys->Sign(kDescriptor, legacy, "timestamp:1\tfile:Version.inf");
        const TMinisignSignature signature = ReadMinisignSignature(file);
        EXPECT_EQ(signature.Prehashed, !legacy);
        EXPECT_EQ(signature.TrustedComment, "timestamp:1\tfile:Version.inf");
        EXPECT_EQ(MinisignKeyIdText(signature.KeyId), FKeys->KeyIdText());
        EXPECT_EQ(MinisignKeyIdText(ReadMinisignPublicKey(FKeys->KeyLine()).KeyId), FKeys->KeyIdText());
        EXPECT_EQ(Check(FKeys->KeyLine(), file, kDescriptor), "(none)");

        // Line ends written on another system, and the last line without its own, read alike.
        std::string crlf;
        for (const std::string& line : SplitLines(file))
            crlf += line.substr(0, line.size() - 1) + "\r\n";
        EXPECT_EQ(Check(FKeys->KeyLine(), crlf, kDescriptor), "(none)");
        // The same file with its final LF removed.
        EXPECT_EQ(Check(FKeys->KeyLine(), file.substr(0, file.size() - 1), kDescriptor), "(none)");
    }
}

TEST_F(Minisign, RefusesWhatTheKeyDidNotSign)
{
    // A second key pair, made once and used for both formats, whose signatures must be refused
    // under FKeys.
    const TMinisignKeyPair other;
    for (const bool legacy : {false, true}) {
        SCOPED_TRACE(legacy ? "legacy Ed" : "prehashed ED");
        const std::string file = FKeys->Sign(kDescriptor, legacy);
        const std::string byOther = other.Sign(kDescriptor, legacy);
        struct Case {
            const char* why;
            std::string signatureFile;
            std::string message;
            std::string refusal;
        };
        std::string oneByte = kDescriptor;
        // Turns the first "2" of the Steps line into "9", so the length of the text stays the
        // same.
        oneByte[oneByte.find("2,2")] = '9';
        // In the decoded signature line, byte 40 lies past the 2 algorithm bytes and the 8 key id
        // bytes, inside the signature itself; byte 1 is 'd' for legacy and 'D' for prehashed, and
        // the algorithm case swaps it for the other.
        const std::vector<Case> cases = {
            {"one byte of the file changed", file, oneByte, "the signature does not match the file"},
            {"a byte added to the file", file, kDescriptor + "\n", "the signature does not match the file"},
            {"the file cut short", file, kDescriptor.substr(0, kDescriptor.size() - 1),
             "the signature does not match the file"},
            {"another key signed", byOther, kDescriptor,
             "signed by key " + other.KeyIdText() + ", not by the update key " + FKeys->KeyIdText()},
            // Another key's signature passed off under our key id: the id is no proof.
            {"another key's signature under our key id",
             EditDecoded(byOther, 1,
                         [&](QByteArray& bytes) {
                             const QByteArray ours = QByteArray::fromBase64(QByteArray::fromStdString(FKeys->KeyLine()));
                             // Copies the 8 bytes that follow the 2 algorithm bytes of our public
                             // key, its key id, over the same place in the other key's signature
                             // line, so the file names our key while keeping the other key's
                             // signature bytes.
                             bytes.replace(2, 8, ours.mid(2, 8));
                         }),
             kDescriptor, "the signature does not match the file"},
            {"one bit of the signature flipped", EditDecoded(file, 1, [](QByteArray& bytes) { bytes[40] = char(bytes[40] ^ 1); }),
             kDescriptor, "the signature does not match the file"},
            // The same signature read the other way: the prehashed flag is part of what is checked.
            {"the algorithm switched",
             EditDecoded(file, 1, [&](QByteArray& bytes) { bytes[1] = legacy ? 'D' : 'd'; }), kDescriptor,
             "the signature does not match the file"},
            {"the trusted comment changed",
             [&] {
                 // Replaces the third line, the trusted comment, and leaves both signature lines
                 // as they were, so only the signature over the trusted comment can fail.
                 std::vector<std::string> lines = SplitLines(file);
                 lines[2] = "trusted comment: xiuheng test, and more\n";
                 return Join(lines);
             }(),
             kDescriptor, "the signature over the trusted comment does not hold"},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.why);
            EXPECT_EQ(Check(FKeys->KeyLine(), c.signatureFile, c.message), c.refusal);
        }
    }
}

TEST_F(Minisign, RefusesDamagedSignatureFiles)
{
    // The default prehashed signature; every damaged file below is built from its four lines.
    const std::string file = FKeys->Sign(kDescriptor);
    const std::vector<std::string> lines = SplitLines(file);
    // Replaces one line of a copy of the file; the line passed in must bring its own LF.
    auto with = [&](std::size_t index, const std::string& line) {
        std::vector<std::string> edited = lines;
        edited.at(index) = line;
        return Join(edited);
    };
    struct Case {
        const char* why;
        std::string signatureFile;
        std::string refusal; // after "not a minisign signature: "
    };
    // The refusals show the order of the checks: an empty file first, then the line count, then
    // the form of each line. So a one-line error page is refused for its count, four lines of
    // binary bytes for their first line, and a trusted comment of 8193 bytes is refused like a
    // missing one.
    const std::vector<Case> cases = {
        {"empty", "", "the file is empty"},
        {"an error page", "<html><body>404 Not Found</body></html>\n", "it has 1 lines, not 4"},
        {"cut after the signature line", lines[0] + lines[1], "it has 2 lines, not 4"},
        {"cut inside the last line", file.substr(0, file.size() - 10),
         "the trusted comment's signature is not 64 bytes in base64"},
        {"cut inside the signature line", with(1, lines[1].substr(0, 60) + "\n"),
         "the signature line is not 74 bytes in base64"},
        {"the signature line not base64", with(1, std::string(100, '*') + "\n"),
         "the signature line is not 74 bytes in base64"},
        {"a blank inside the signature line", with(1, lines[1].substr(0, 50) + " " + lines[1].substr(50)),
         "the signature line is not 74 bytes in base64"},
        {"a signature one byte too long", EditDecoded(file, 1, [](QByteArray& bytes) { bytes.append('x'); }),
         "the signature line is not 74 bytes in base64"},
        {"an unknown algorithm", EditDecoded(file, 1, [](QByteArray& bytes) { bytes[1] = 'X'; }),
         "unknown signature algorithm"},
        {"no untrusted comment", with(0, "comment: signature\n"), "the first line is not an untrusted comment"},
        {"no trusted comment", with(2, "untrusted comment: x\n"), "the third line is not a trusted comment"},
        {"an over-long trusted comment", with(2, "trusted comment: " + std::string(8193, 'c') + "\n"),
         "the third line is not a trusted comment"},
        {"something after the fourth line", file + "extra\n", "there is more after its fourth line"},
        {"binary garbage", std::string("\x00\xff\n\x01\n\x02\n\x03\n", 9), "the first line is not an untrusted comment"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(Refusal([&] { ReadMinisignSignature(c.signatureFile); }), "not a minisign signature: " + c.refusal);
    }
    // Empty lines after the last are harmless.
    EXPECT_EQ(Check(FKeys->KeyLine(), file + "\n\n", kDescriptor), "(none)");
}

// As minisign prints them (the public key file's comment), so that an operator can compare.
TEST(MinisignKeyId, ReadsAsMinisignPrintsIt)
{
    // The expected text reads the id bytes from last to first as one hex number in capitals: a
    // last byte of 0x00 gives no leading zeros, and no bytes at all give "0".
    EXPECT_EQ(MinisignKeyIdText({0xEA, 0x09, 0xF5, 0x4C, 0x07, 0x1B, 0xF8, 0xBC}), "BCF81B074CF509EA");
    EXPECT_EQ(MinisignKeyIdText({0xBD, 0x83, 0x32, 0x2C, 0x09, 0x68, 0x8F, 0x00}), "8F68092C3283BD");
    EXPECT_EQ(MinisignKeyIdText({}), "0");
}

TEST_F(Minisign, PublicKeyLine)
{
    const std::string line = FKeys->KeyLine();
    struct Case {
        const char* why;
        std::string keyLine;
        std::string refusal;
    };
    // The key line must be exactly the base64 of 42 bytes, with nothing around it: the .pub
    // comment line, a trailing LF or a cut all fail the length check. The last case keeps the rest
    // of the decoded key but puts "Xd" in the two algorithm bytes, so it reaches the algorithm
    // check.
    const std::vector<Case> cases = {
        {"the key line as minisign writes it", line, "(none)"},
        {"empty", "", "not a minisign public key: the key line is not 42 bytes in base64"},
        {"the whole .pub file", "untrusted comment: minisign public key\n" + line,
         "not a minisign public key: the key line is not 42 bytes in base64"},
        {"cut short", line.substr(0, 52), "not a minisign public key: the key line is not 42 bytes in base64"},
        {"a line end left on", line + "\n", "not a minisign public key: the key line is not 42 bytes in base64"},
        {"another algorithm", QByteArray("Xd").append(QByteArray::fromBase64(QByteArray::fromStdString(line)).mid(2)).toBase64().toStdString(),
         "not a minisign public key: the algorithm is not Ed25519"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(Refusal([&] { ReadMinisignPublicKey(c.keyLine); }), c.refusal);
    }
}

// The build signs its sample publication with the key the tool is built with, and the
// signature covers the descriptor as laid out, digests included.
TEST(SamplePublication, IsSignedWithTheToolsKey)
{
    // XH_SAMPLE_SIGNED, XH_PUBLICATION_DIR and XH_UPDATE_PUBKEY come from the build; the check
    // runs only when the sample was signed with the built-in key.
    if (std::string(XH_SAMPLE_SIGNED) != "1")
        GTEST_SKIP() << "built with a publisher's key: the sample publication is left unsigned";
    const std::string dir = std::string(XH_PUBLICATION_DIR) + "/";
    // A missing file reads as empty, which fails the expectations below instead of throwing.
    const std::string descriptor = TTempDir::Read(dir + "Version.inf").value_or("");
    // Both digest lines must be there, since the signature covers the packed files only through
    // them.
    EXPECT_NE(descriptor.find("\r\nSystemSha256="), std::string::npos);
    EXPECT_NE(descriptor.find("\r\nOutPutSha256="), std::string::npos);
    EXPECT_EQ(Check(XH_UPDATE_PUBKEY, TTempDir::Read(dir + "Version.inf.minisig").value_or(""), descriptor), "(none)");
}
