// The cookies file of the command-line tool: owner-only, replaced whole, clear errors.
#include "TempDir.h"
#include "web/PlatformSessionFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace shangque {
namespace {

// Save replaces an existing file whole, leaves it at mode 0600, and ends the line with a newline
// that Load strips again.
TEST(PlatformSessionFileTest, SavesOwnerOnlyAndLoadsBack)
{
    test::TempDir dir;
    const std::string path = (dir / "cookies").string();
    std::string error;
    test::WriteFileBytes(path, "old=1\n");
    ::chmod(path.c_str(), 0644);
    ASSERT_TRUE(PlatformSessionFile::Save(path, "PASS_ID=abc; api_uid=x;", error)) << error;

    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(test::ReadFileBytes(path), "PASS_ID=abc; api_uid=x;\n");

    std::string cookies;
    ASSERT_TRUE(PlatformSessionFile::Load(path, cookies, error)) << error;
    EXPECT_EQ(cookies, "PASS_ID=abc; api_uid=x;");
}

// Load trims leading spaces and the trailing CR/LF and blank lines.
TEST(PlatformSessionFileTest, LoadAcceptsACopiedCookieLine)
{
    test::TempDir dir;
    const auto path = dir / "cookies";
    test::WriteFileBytes(path, "  PASS_ID=abc; b=2\r\n\r\n");
    std::string cookies;
    std::string error;
    ASSERT_TRUE(PlatformSessionFile::Load(path.string(), cookies, error)) << error;
    EXPECT_EQ(cookies, "PASS_ID=abc; b=2");
}

// On each failure Load leaves the caller's cookies untouched and the error mentions "not logged
// in".
TEST(PlatformSessionFileTest, BadFilesGiveAMessageAndLoseNothing)
{
    test::TempDir dir;
    test::WriteFileBytes(dir / "empty", "\n");
    test::WriteFileBytes(dir / "words", "hello world\n");
    for (const char* name : {"missing", "empty", "words"}) {
        SCOPED_TRACE(name);
        std::string cookies = "kept";
        std::string error;
        EXPECT_FALSE(PlatformSessionFile::Load((dir / name).string(), cookies, error));
        EXPECT_NE(error.find("not logged in"), std::string::npos) << error;
        EXPECT_EQ(cookies, "kept");
    }
    std::string error;
    // Saving into a folder that does not exist fails, names the folder, and creates nothing.
    EXPECT_FALSE(PlatformSessionFile::Save((dir / "no-folder" / "cookies").string(), "a=1", error));
    EXPECT_NE(error.find("no-folder"), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists(dir / "no-folder"));
}

} // namespace
} // namespace shangque
