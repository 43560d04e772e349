// The profile reader and writer: one table of file texts, calls and expected outcomes,
// then the ways a write can fail without harming the old file.

#include "common/RowName.h"
#include "common/TempDir.h"

#include "platform/Errors.h"
#include "platform/Profile.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace platform;

namespace {

// Read rows call GetPrivateProfileStringA and compare the text it returns. Write rows call
// WritePrivateProfileStringA and compare both its result and the bytes left on disk.
enum class TOp { Read, Write };

// Both names hold the same empty optional. In Before it means the row starts with no file at all.
// In After it means the file must end byte for byte as Before left it, which the table test checks
// after every write.
const std::optional<std::string> NoFile = std::nullopt;
const std::optional<std::string> Unchanged = std::nullopt;

// One row of the table. Only Write rows set After, and only when the write is meant to change the
// file.
struct TProfileCase {
    const char* Name;
    std::optional<std::string> Before; // the file's bytes; NoFile: there is no file
    TOp Op;
    std::string Section;
    std::string Key;
    std::string Arg;      // Read: the default; Write: the value
    std::string Expected; // Read: the value read; Write: "true" or "false"
    std::optional<std::string> After = Unchanged; // the file's bytes after a write
};

// Lets googletest print a failing row by its name alone, instead of dumping Before and After,
// which run to thousands of bytes in the long-value rows.
void PrintTo(const TProfileCase& c, std::ostream* os) { *os << c.Name; }

// Builds the long values for the cut rows. A value of 3000 x reads back as its first 2047 bytes,
// one of exactly 2047 comes back whole, and quotes around 2047 x are stripped before the cut so
// all 2047 remain.
std::string Xs(size_t n) { return std::string(n, 'x'); }

// clang-format off
const TProfileCase Cases[] = {
    // --- reading ---
    {"plain", "[Config]\r\nSteps=1,2\r\n", TOp::Read, "Config", "Steps", "d", "1,2"},
    {"names ignore letter case", "[cONFIG]\nsTePs=x\n", TOp::Read, "Config", "STEPS", "d", "x"},
    {"blanks around names and values", "  [ Config ]  \n \t Steps  =  1, 2 \t\n", TOp::Read, "Config", "Steps", "d", "1, 2"},
    {"caller's names are trimmed too", "[Config]\nSteps=1\n", TOp::Read, " Config ", " Steps ", "d", "1"},
    {"double quotes removed, inside kept", "[Config]\nV=\"  a b  \"\n", TOp::Read, "Config", "V", "d", "  a b  "},
    {"single quotes removed", "[Config]\nV='x'\n", TOp::Read, "Config", "V", "d", "x"},
    {"only one pair of quotes removed", "[Config]\nV=\"\"x\"\"\n", TOp::Read, "Config", "V", "d", "\"x\""},
    {"mismatched quotes kept", "[Config]\nV=\"x'\n", TOp::Read, "Config", "V", "d", "\"x'"},
    {"a lone quote kept", "[Config]\nV=\"\n", TOp::Read, "Config", "V", "d", "\""},
    {"first of duplicate keys", "[Config]\nSteps=1\nsteps=2\n", TOp::Read, "Config", "Steps", "d", "1"},
    {"first of duplicate sections", "[Config]\nA=1\n[config]\nA=2\n", TOp::Read, "Config", "A", "d", "1"},
    {"later duplicate section unseen", "[Config]\nA=1\n[Config]\nB=2\n", TOp::Read, "Config", "B", "d", "d"},
    {"comment line", "[Config]\n;Steps=9\n  ; Steps=8\n", TOp::Read, "Config", "Steps", "d", "d"},
    {"key after a comment", "[Config]\n;Steps=9\nSteps=1\n", TOp::Read, "Config", "Steps", "d", "1"},
    {"CR line ends", "[Config]\rA=1\rB=2\r", TOp::Read, "Config", "B", "d", "2"},
    {"mixed line ends", "[Config]\r\nA=1\rB=2\nC=3", TOp::Read, "Config", "C", "d", "3"},
    {"CR LF does not end up in the value", "[Config]\r\nA=1\r\n", TOp::Read, "Config", "A", "d", "1"},
    {"present but empty", "[Config]\nSteps=\n", TOp::Read, "Config", "Steps", "0,0,0,0,0,0", ""},
    {"present without '='", "[Config]\nSteps\n", TOp::Read, "Config", "Steps", "0,0,0,0,0,0", ""},
    {"value keeps further '='", "[Config]\nA=b=c\n", TOp::Read, "Config", "A", "d", "b=c"},
    {"missing key", "[Config]\nA=1\n", TOp::Read, "Config", "B", "0,0", "0,0"},
    {"missing section", "[Other]\nSteps=1\n", TOp::Read, "Config", "Steps", "0,0", "0,0"},
    {"key of another section", "[Other]\nSteps=1\n[Config]\n", TOp::Read, "Config", "Steps", "d", "d"},
    {"key before any section", "Steps=1\n[Config]\n", TOp::Read, "Config", "Steps", "d", "d"},
    {"missing file", NoFile, TOp::Read, "Config", "Steps", "0,0,0,0,0,0", "0,0,0,0,0,0"},
    {"default loses trailing blanks", NoFile, TOp::Read, "Config", "A", " d  ", " d"},
    {"2047 bytes of a long value", "[Config]\nA=" + Xs(3000) + "\n", TOp::Read, "Config", "A", "d", Xs(2047)},
    {"value of exactly 2047 bytes", "[Config]\nA=" + Xs(2047) + "\n", TOp::Read, "Config", "A", "d", Xs(2047)},
    {"quotes go before the cut", "[Config]\nA=\"" + Xs(2047) + "\"\n", TOp::Read, "Config", "A", "d", Xs(2047)},
    {"value ends at a NUL", std::string("[Config]\nA=1\0 2\n", 16), TOp::Read, "Config", "A", "d", "1"},
    {"section text after ']' ignored", "[Config] ; main\nA=1\n", TOp::Read, "Config", "A", "d", "1"},
    // GBK names: 0xB0 0x41 and 0xB0 0x61 are two different characters, not one in two cases.
    {"double-byte name matched exactly", "[\xB0\x41]\nA=1\n", TOp::Read, "\xB0\x41", "A", "d", "1"},
    {"double-byte trail byte not case-folded", "[\xB0\x41]\nA=1\n", TOp::Read, "\xB0\x61", "A", "d", "d"},
    {"']' as a trail byte", "[\x81\x5D]\nA=1\n", TOp::Read, "\x81\x5D", "A", "d", "1"},

    // --- writing ---
    {"creates the file", NoFile, TOp::Write, "Config", "Steps", "1,2", "true", "[Config]\r\nSteps=1,2\r\n"},
    {"creates from an empty file", "", TOp::Write, "Config", "A", "1", "true", "[Config]\r\nA=1\r\n"},
    {"updates in place, keeps all else",
        "; head\n[Config]\nA=1\r\nSteps = old \r\nB=2\n[Other]\nSteps=9\n", TOp::Write, "Config", "Steps", "new", "true",
        "; head\n[Config]\nA=1\r\nSteps=new\r\nB=2\n[Other]\nSteps=9\n"},
    {"keeps the file's spelling of the key", "[config]\nSTEPS=1\n", TOp::Write, "Config", "Steps", "2", "true", "[config]\nSTEPS=2\n"},
    {"appends after the section's last key",
        "[Config]\nA=1\n\n; note\n[Other]\nX=1\n", TOp::Write, "Config", "B", "2", "true",
        "[Config]\nA=1\nB=2\n\n; note\n[Other]\nX=1\n"},
    {"appends after a header without keys", "[Config]\n\n[Other]\n", TOp::Write, "Config", "B", "2", "true", "[Config]\nB=2\n\n[Other]\n"},
    {"appends to a last line without end", "[Config]\nA=1", TOp::Write, "Config", "B", "2", "true", "[Config]\nA=1\nB=2\n"},
    {"appends the section at the end", "[Other]\r\nX=1", TOp::Write, "Config", "B", "2", "true", "[Other]\r\nX=1\r\n[Config]\r\nB=2\r\n"},
    {"new lines end like the file's", "[Config]\rA=1\r", TOp::Write, "Config", "B", "2", "true", "[Config]\rA=1\rB=2\r"},
    // Its CR alone would join the LF of the empty line after it, and that line would be gone.
    {"an inserted line keeps the empty line after it", "[Config]\rA=1\n\n[Other]\r", TOp::Write, "Config", "B", "2",
        "true", "[Config]\rA=1\nB=2\r\n\n[Other]\r"},
    {"... also after a header without keys", ";\r[Config]\n\n[Other]\r", TOp::Write, "Config", "B", "2",
        "true", ";\r[Config]\nB=2\r\n\n[Other]\r"},
    {"writes to the first of duplicate sections",
        "[Config]\nA=1\n[Config]\nB=1\n", TOp::Write, "Config", "B", "2", "true", "[Config]\nA=1\nB=2\n[Config]\nB=1\n"},
    {"writes the first of duplicate keys", "[Config]\nA=1\nA=2\n", TOp::Write, "Config", "A", "3", "true", "[Config]\nA=3\nA=2\n"},
    {"a commented key is not the key", "[Config]\n;A=1\n", TOp::Write, "Config", "A", "2", "true", "[Config]\nA=2\n;A=1\n"},
    {"an empty value", "[Config]\nClientVersion=1.0\n", TOp::Write, "Config", "ClientVersion", "", "true", "[Config]\nClientVersion=\n"},
    {"the same value rewrites nothing", "[Config]\nA = 1 ;x \n", TOp::Write, "Config", "A", "1 ;x", "true"},
    {"a value with a line end is refused", "[Config]\nA=1\n", TOp::Write, "Config", "A", "2\n[X]", "false"},
    {"a key with '=' is refused", "[Config]\nA=1\n", TOp::Write, "Config", "A=B", "2", "false"},
    {"a section with ']' is refused", "[Config]\nA=1\n", TOp::Write, "Con]fig", "A", "2", "false"},
    {"an empty key is refused", NoFile, TOp::Write, "Config", " ", "2", "false"},
    // A lead byte at the end of a section name would take the ']' for its trail byte.
    {"a section ending in a lone lead byte is refused", "[Config]\nA=1\n", TOp::Write, "Con\xB0", "A", "2", "false"},
    {"... also when a blank follows it", "[Config]\nA=1\n", TOp::Write, "\xB0\x41\xB0 ", "A", "2", "false"},
    {"a section of whole double-byte characters is written", NoFile, TOp::Write, "\xB0\x41\xB0\xB0", "A", "2", "true",
        "[\xB0\x41\xB0\xB0]\r\nA=2\r\n"},
    {"a section with ']' as a trail byte is written", NoFile, TOp::Write, "\x81\x5D", "A", "2", "true",
        "[\x81\x5D]\r\nA=2\r\n"},
    {"a key ending in a lead byte is written", NoFile, TOp::Write, "Config", "A\xB0", "2", "true",
        "[Config]\r\nA\xB0=2\r\n"},
};
// clang-format on

class ProfileTable : public testing::TestWithParam<TProfileCase> {};

// Each row starts from its own file and runs one call. It then checks the result, the file's bytes
// and the files left in the directory, and for writes also the last error and a read-back.
TEST_P(ProfileTable, ReadsAndWrites)
{
    const TProfileCase& c = GetParam();
    // A fresh directory for each row, so the entry count covers only this row's file and any
    // temporary file a write leaves behind.
    TTempDir dir;
    const std::string file = dir.File("system.ini");
    // NoFile rows write nothing, so the call under test meets a missing file.
    if (c.Before)
        TTempDir::Write(file, *c.Before);

    if (c.Op == TOp::Read) {
        // The value is bounded by the buffer size, as BufferSizeBoundsTheValue shows. The default
        // comes back for a missing file, section or key, with its trailing blanks removed.
        EXPECT_EQ(GetPrivateProfileStringA(c.Section, c.Key, c.Arg, PROFILE_BUFFER_SIZE, file), c.Expected);
        // Comparing with Before also requires that reading a missing file leaves no file behind.
        EXPECT_EQ(TTempDir::Read(file), c.Before) << "a read changed the file";
        return;
    }

    const bool ok = WritePrivateProfileStringA(c.Section, c.Key, c.Arg, file);
    // The result is turned into the table's text so that one Expected column serves both
    // operations.
    EXPECT_EQ(ok ? "true" : "false", c.Expected);
    // Rows without After expect the old bytes. These are the refused writes and the row whose
    // value is already stored, which must not rewrite the file even though its text is spaced
    // differently.
    EXPECT_EQ(TTempDir::Read(file), c.After ? c.After : c.Before);
    // One entry if a file should exist afterwards, none if a refused write started without one. A
    // temporary file left beside it would raise the count.
    EXPECT_EQ(dir.EntryCount(), c.After || c.Before ? 1u : 0u) << "a temporary file was left behind";
    if (ok) {
        // A successful write must leave ERROR_SUCCESS as the last error, whatever an earlier
        // failing call set.
        EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
        // Reads back with a default unlike any stored value, so the check fails if the key is not
        // found. For the empty-value row this tells an empty stored value from a missing key.
        EXPECT_EQ(GetPrivateProfileStringA(c.Section, c.Key, "default", PROFILE_BUFFER_SIZE, file), c.Arg)
            << "the value does not read back";
    } else {
        // Every refused row is refused for what its section, key or value contains, and this is
        // reported as an invalid parameter.
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    }
}

INSTANTIATE_TEST_SUITE_P(Profile, ProfileTable, testing::ValuesIn(Cases), [](const auto& info) {
    return RowName(info.param.Name);
});

// The value gets the buffer size less one byte. A size of 4 yields 3 bytes, so abc of abcdef and
// def of default; sizes 1 and 0 yield nothing at all.
TEST(Profile, BufferSizeBoundsTheValue)
{
    TTempDir dir;
    const std::string file = dir.File("a.ini");
    TTempDir::Write(file, "[S]\nK=abcdef\n");
    EXPECT_EQ(GetPrivateProfileStringA("S", "K", "d", 4, file), "abc");
    EXPECT_EQ(GetPrivateProfileStringA("S", "K", "d", 1, file), "");
    EXPECT_EQ(GetPrivateProfileStringA("S", "K", "d", 0, file), "");
    EXPECT_EQ(GetPrivateProfileStringA("S", "X", "default", 4, file), "def");
}

// A write that cannot complete leaves the old file as it was and no temporary file beside it.
// The file-size limit makes the write fail halfway for root as well as for anyone else.
TEST(Profile, FailedWriteKeepsTheOldFile)
{
    TTempDir dir;
    const std::string file = dir.File("system.ini");
    const std::string before = "[Config]\r\nClientVersion=1.0\r\nSteps=1,2,3,4,5,6\r\n";
    TTempDir::Write(file, before);

    rlimit old {};
    // The current limit is saved so the process gets it back after the one call that runs under
    // the small one.
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // With SIGXFSZ ignored, a write past the size limit fails with an error instead of ending the
    // test process.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // 4096 bytes leave no room for the 100000-byte value, so the new text cannot be written out
    // whole.
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool ok = WritePrivateProfileStringA("Config", "Steps", std::string(100000, '7'), file);
    // The error is taken straight after the call, before the calls that restore the limit and the
    // handler run.
    const DWORD error = GetLastError();
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(ok);
    EXPECT_NE(error, ERROR_SUCCESS);
    // The old bytes survive and the directory holds only the original file, so no temporary copy
    // remains.
    EXPECT_EQ(TTempDir::Read(file), before);
    EXPECT_EQ(dir.EntryCount(), 1u);
}

TEST(Profile, UnwritableDirectoryOrFileIsRefused)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes through any permission bits";
    TTempDir dir;
    const std::string file = dir.File("system.ini");
    const std::string before = "[Config]\nA=1\n";
    TTempDir::Write(file, before);

    // 0500 removes write permission from the directory only. The file itself is still writable,
    // yet the write is refused, so writing needs write access to the directory.
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0500), 0);
    EXPECT_FALSE(WritePrivateProfileStringA("Config", "A", "2", file));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    // Write permission is given back before the second case and so that the temporary directory
    // can be removed afterwards.
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0700), 0);

    // Now the directory is writable but the file is read-only. The write must still be refused and
    // leave the file as it was.
    ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
    EXPECT_FALSE(WritePrivateProfileStringA("Config", "A", "2", file));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_EQ(TTempDir::Read(file), before);
    EXPECT_EQ(dir.EntryCount(), 1u);
}

TEST(Profile, WriteFailuresSetTheLastError)
{
    TTempDir dir;
    // A parent directory that does not exist gives ERROR_FILE_NOT_FOUND, while a path naming the
    // directory itself gives ERROR_ACCESS_DENIED.
    EXPECT_FALSE(WritePrivateProfileStringA("Config", "A", "1", dir.File("missing/system.ini")));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(WritePrivateProfileStringA("Config", "A", "1", dir.Path()));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

TEST(Profile, ReplacementKeepsModeAndSymbolicLink)
{
    TTempDir dir;
    const std::string target = dir.File("real.ini");
    const std::string link = dir.File("system.ini");
    TTempDir::Write(target, "[Config]\nA=1\n");
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    // The link holds the relative name real.ini, so it resolves inside the temporary directory.
    ASSERT_EQ(::symlink("real.ini", link.c_str()), 0);

    ASSERT_TRUE(WritePrivateProfileStringA("Config", "A", "2", link));

    struct stat st {};
    ASSERT_EQ(::lstat(link.c_str(), &st), 0);
    // The link must still be a link, not swapped for a regular file holding the new text. The
    // target must carry the new text with its 0640 mode.
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(TTempDir::Read(target), "[Config]\nA=2\n");
    // Two entries, the link and its target: nothing temporary remains.
    EXPECT_EQ(dir.EntryCount(), 2u);
}

TEST(Profile, NewFileGetsTheUsualPermissions)
{
    TTempDir dir;
    const std::string file = dir.File("system.ini");
    // The mask is fixed at 022 for the one call and restored at once, so the expected 0644 does
    // not depend on the mask the test runner inherited.
    const mode_t oldMask = ::umask(022);
    const bool ok = WritePrivateProfileStringA("Config", "A", "1", file);
    ::umask(oldMask);
    ASSERT_TRUE(ok);
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
}

} // namespace
