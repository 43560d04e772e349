// The program and system directories and the small file operations.

#include "common/TempDir.h"

#include "platform/Exceptions.h"
#include "platform/Files.h"

#include <gtest/gtest.h>

#include <climits>
#include <unistd.h>

using namespace platform;

namespace {

TEST(Files, ProgramDirectoryIsTheExecutablesWithSlash)
{
    EXPECT_EQ(GetProgramDirectory(), std::filesystem::canonical(XH_TEST_BINARY_DIR).string() + "/");
}

TEST(Files, SystemDirectoryFitsOrGivesInsufficientBuffer)
{
    // Set beforehand so that the check below shows a successful call resetting the last error to
    // ERROR_SUCCESS instead of leaving it as it was.
    SetLastError(ERROR_ACCESS_DENIED);
    EXPECT_EQ(GetSystemDirectoryA(), "/usr/local/sbin");
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    EXPECT_EQ(GetSystemDirectoryA(16), "/usr/local/sbin"); // 15 characters and the NUL
    // One byte short of the 16 needed, the result is empty and the last error reports the buffer
    // as too small.
    EXPECT_EQ(GetSystemDirectoryA(15), "");
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
}

TEST(Files, FileExists)
{
    TTempDir dir;
    TTempDir::Write(dir.File("a"), "x");
    // to-a points at an existing file and dangling at nothing, so FileExists must follow links and
    // report false when the target is missing.
    ASSERT_EQ(::symlink("a", dir.File("to-a").c_str()), 0);
    ASSERT_EQ(::symlink("gone", dir.File("dangling").c_str()), 0);

    EXPECT_TRUE(FileExists(dir.File("a")));
    EXPECT_TRUE(FileExists(dir.File("to-a")));
    EXPECT_FALSE(FileExists(dir.File("dangling")));
    EXPECT_FALSE(FileExists(dir.File("missing")));
    EXPECT_FALSE(FileExists(dir.Path())) << "a directory is not a file";
    EXPECT_FALSE(FileExists(""));
}

TEST(Files, DeleteFile)
{
    TTempDir dir;
    TTempDir::Write(dir.File("a"), "x");
    EXPECT_TRUE(DeleteFileA(dir.File("a")));
    EXPECT_FALSE(FileExists(dir.File("a")));

    EXPECT_FALSE(DeleteFileA(dir.File("a")));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    // A directory cannot be deleted as a file; the error is access denied, not file not found.
    EXPECT_FALSE(DeleteFileA(dir.Path()));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

TEST(Files, ChangeCurrentDirectory)
{
    // The current directory is process-wide, so the old one is kept here and restored at the end
    // for the tests that run after.
    char old[PATH_MAX];
    ASSERT_NE(::getcwd(old, sizeof old), nullptr);
    TTempDir dir;

    EXPECT_TRUE(SetCurrentDirectoryA(dir.Path()));
    char now[PATH_MAX];
    ASSERT_NE(::getcwd(now, sizeof now), nullptr);
    // dir.Path() ends in a slash while getcwd gives none.
    EXPECT_EQ(std::string(now) + "/", dir.Path());

    EXPECT_FALSE(SetCurrentDirectoryA(dir.File("missing")));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    // ChDir throws EInOutError, with code 2 for a missing path, where SetCurrentDirectoryA only
    // returns false.
    try {
        ChDir(dir.File("missing"));
        ADD_FAILURE() << "ChDir did not raise";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.ErrorCode, 2);
        EXPECT_EQ(e.Message(), "File not found");
    }
    ASSERT_EQ(::chdir(old), 0);
}

} // namespace
