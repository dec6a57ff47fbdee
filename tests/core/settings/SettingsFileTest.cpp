#include "store/DataFolder.h"
#include "store/SettingsCodec.h"
#include "store/SettingsFile.h"
#include "util/GbkCodec.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace shangque {
namespace {

namespace fs = std::filesystem;

// Every test gets its own data folder; the default is put back afterwards.
class SettingsFileTest : public ::testing::Test {
protected:
    void SetUp() override { DataFolder::Set(m_dir / "nested" / "data"); }
    void TearDown() override { DataFolder::Set({}); }

    test::TempDir m_dir;
};

TEST_F(SettingsFileTest, FirstStartWithoutDataFolder)
{
    SettingsFile file(SettingsFile::DefaultPath());
    EXPECT_EQ(file.path(), m_dir / "nested" / "data" / "setsoft.ini");
    EXPECT_TRUE(file.Load()); // a missing file is simply empty
    EXPECT_EQ(file.Get(kEditBoxSection, "编辑框2关键词排名2关键词"), "");
    EXPECT_FALSE(file.Has(kEditBoxSection, "编辑框2关键词排名2关键词"));
    EXPECT_FALSE(fs::exists(m_dir / "nested"));

    file.Set(kEditBoxSection, "编辑框2关键词排名2关键词", EncodeEditText("女鞋\r\n男鞋\r\n童鞋"));
    ASSERT_TRUE(file.Save()); // creates the folder with its parents
    EXPECT_EQ(test::ReadFileBytes(file.path()),
              Utf8ToGbk("[编辑框]\r\n编辑框2关键词排名2关键词=女鞋><br><男鞋><br><童鞋\r\n"));
    EXPECT_EQ(std::distance(fs::directory_iterator(file.path().parent_path()), {}), 1); // no temporary left
}

// The file carries the alert robots' tokens: it is written readable by its owner only, also where an older
// version left it readable by everyone, so a later save never undoes a "chmod 600".
TEST_F(SettingsFileTest, TheFileIsWrittenOwnerOnly)
{
    SettingsFile file(SettingsFile::DefaultPath());
    file.Set("notify", "wecom_webhook", "https://qyapi.weixin.qq.com/cgi-bin/webhook/send?key=k");
    ASSERT_TRUE(file.Save());
    struct stat info {};
    ASSERT_EQ(::stat(file.path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    ASSERT_EQ(::chmod(file.path().c_str(), 0644), 0);
    ASSERT_TRUE(file.Load());
    file.Set("notify", "rank_drop_places", "10");
    ASSERT_TRUE(file.Save());
    ASSERT_EQ(::stat(file.path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(SettingsFileTest, ValuesRoundTripThroughTheFile)
{
    const std::string longText(20000, 'k'); // far beyond the old 10239-character read limit
    const ComboState shops{{{"店铺甲", 1001}, {"店铺乙", 1002}}, 1, "店铺乙"};
    struct Case {
        const char* section;
        const char* key;
        std::string value;
    };
    const Case cases[] = {
        {kEditBoxSection, "编辑框2关键词排名2关键词", EncodeEditText("女鞋\r\n男鞋\r\n童鞋")},
        {kEditBoxSection, "编辑框2关键词排名2定时查询", "30"},
        {kEditBoxSection, "编辑框2关键词排名2宝贝id", ""}, // saved empty
        {kEditBoxSection, "编辑框2长文本", longText},
        {kEditBoxSection, "编辑框2空格", "  leading and trailing  "},
        {kEditBoxSection, "编辑框2等号", "a=b=c; [x]"},
        {kComboBoxSection, "组合框2对手监控2店铺", EncodeCombo(shops)},
    };
    SettingsFile out(SettingsFile::DefaultPath());
    for (const auto& c : cases)
        out.Set(c.section, c.key, c.value);
    ASSERT_TRUE(out.Save());

    SettingsFile in(SettingsFile::DefaultPath());
    ASSERT_TRUE(in.Load());
    for (const auto& c : cases) {
        EXPECT_TRUE(in.Has(c.section, c.key)) << c.key;
        EXPECT_EQ(in.Get(c.section, c.key), c.value) << c.key;
    }
    EXPECT_EQ(DecodeEditText(in.Get(kEditBoxSection, "编辑框2关键词排名2关键词")), "女鞋\r\n男鞋\r\n童鞋");
    EXPECT_EQ(DecodeCombo(in.Get(kComboBoxSection, "组合框2对手监控2店铺")), shops);
    // An edit box saved empty reads as empty: the window keeps its design-time text.
    EXPECT_EQ(in.Get(kEditBoxSection, "编辑框2关键词排名2宝贝id"), "");
}

TEST_F(SettingsFileTest, OtherSectionsAndLinesStayUntouched)
{
    const std::string original = "; written by hand\r\n"
                                 "[hosts]\r\n"
                                 "search_api=https://127.0.0.1:8080\r\n"
                                 "\r\n"
                                 "[编辑框]\r\n"
                                 "Old=1\r\n"
                                 "broken line without mark\r\n"
                                 "\r\n"
                                 "[proxy]\r\n"
                                 "address = 10.0.0.1:3128\r\n";
    ASSERT_TRUE(DataFolder::EnsureExists());
    test::WriteFileBytes(SettingsFile::DefaultPath(), Utf8ToGbk(original));

    SettingsFile file(SettingsFile::DefaultPath());
    ASSERT_TRUE(file.Load());
    EXPECT_EQ(file.Get("HOSTS", "Search_API"), "https://127.0.0.1:8080"); // INI names ignore ASCII case
    EXPECT_EQ(file.Get("proxy", "address"), " 10.0.0.1:3128");
    file.Set(kEditBoxSection, "old", "2");
    file.Set(kEditBoxSection, "New", "3");
    file.Set(kComboBoxSection, "组合框2x", "-1<|>");
    ASSERT_TRUE(file.Save());

    EXPECT_EQ(GbkToUtf8(test::ReadFileBytes(file.path())), "; written by hand\r\n"
                                                           "[hosts]\r\n"
                                                           "search_api=https://127.0.0.1:8080\r\n"
                                                           "\r\n"
                                                           "[编辑框]\r\n"
                                                           "Old=2\r\n"
                                                           "broken line without mark\r\n"
                                                           "New=3\r\n"
                                                           "\r\n"
                                                           "[proxy]\r\n"
                                                           "address = 10.0.0.1:3128\r\n"
                                                           "[组合框]\r\n"
                                                           "组合框2x=-1<|>\r\n");
}

TEST_F(SettingsFileTest, BrokenFilesLoadWithoutCrashing)
{
    const std::string cases[] = {
        std::string("\x00\xff\xfe[\r\n=\r\n[\r\n]]]\r\n==x\r\n", 19),
        "\xff\xff\xff\xff", // not GBK
        "[unterminated\nkey=value\n[s]\r\nk=v\rw=z",
        "\xEF\xBB\xBF[编辑框]\r\nk=中文\r\n", // saved as UTF-8 by an editor
    };
    for (const auto& bytes : cases) {
        test::WriteFileBytes(m_dir / "broken.ini", bytes);
        SettingsFile file(m_dir / "broken.ini");
        EXPECT_TRUE(file.Load());
        file.Set("s", "k", "x");
        EXPECT_TRUE(file.Save());
        SettingsFile again(m_dir / "broken.ini");
        ASSERT_TRUE(again.Load());
        EXPECT_EQ(again.Get("s", "k"), "x");
    }
    SettingsFile utf8(m_dir / "broken.ini");
    test::WriteFileBytes(m_dir / "broken.ini", cases[3]);
    ASSERT_TRUE(utf8.Load());
    EXPECT_EQ(utf8.Get(kEditBoxSection, "k"), "中文");
}

TEST_F(SettingsFileTest, LineBreaksCannotInjectEntries)
{
    SettingsFile file(m_dir / "s.ini");
    file.Set(kComboBoxSection, "组合框2a", "x\r\n[编辑框]\r\n编辑框2b=injected");
    ASSERT_TRUE(file.Save());
    SettingsFile back(m_dir / "s.ini");
    ASSERT_TRUE(back.Load());
    EXPECT_FALSE(back.Has(kEditBoxSection, "编辑框2b"));
    EXPECT_EQ(back.Get(kComboBoxSection, "组合框2a"), "x  [编辑框]  编辑框2b=injected");
}

TEST_F(SettingsFileTest, FailedSaveKeepsTheOldFile)
{
    fs::create_directories(m_dir / "ro");
    test::WriteFileBytes(m_dir / "ro" / "s.ini", "[a]\r\nk=old\r\n");
    fs::permissions(m_dir / "ro", fs::perms::owner_read | fs::perms::owner_exec);
    SettingsFile file(m_dir / "ro" / "s.ini");
    ASSERT_TRUE(file.Load());
    file.Set("a", "k", "new");
    const bool saved = file.Save(); // root may write anyway; otherwise the save fails cleanly
    fs::permissions(m_dir / "ro", fs::perms::owner_all);
    EXPECT_EQ(test::ReadFileBytes(m_dir / "ro" / "s.ini"), saved ? "[a]\r\nk=new\r\n" : "[a]\r\nk=old\r\n");

    SettingsFile intoFile(m_dir / "ro" / "s.ini" / "below.ini"); // the folder is a file
    EXPECT_FALSE(intoFile.Save());
}

// A file the program cannot read (another user's, a failing disk) is never written over: the save after
// the failed read would keep only the keys of one window and lose [hosts] and every other section.
TEST_F(SettingsFileTest, AFileThatCouldNotBeReadIsNeverSavedOver)
{
    const fs::path folder = m_dir / "locked";
    fs::create_directories(folder);
    const fs::path path = folder / "setsoft.ini";
    const std::string kept = "[hosts]\r\nsearch_api=https://proxy.example\r\n[编辑框]\r\na=1\r\n";
    test::WriteFileBytes(path, Utf8ToGbk(kept));
    ::chmod(m_dir.path().c_str(), 0755);
    ::chmod(folder.c_str(), 0777); // anyone may put a new file in its place ...
    ::chmod(path.c_str(), 0);      // ... but nobody may read this one

    // the read and the save run as a user who lacks the right to read (root reads anything)
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::geteuid() == 0 && ::setuid(65534) != 0)
            ::_exit(3);
        SettingsFile file(path);
        if (file.Load())
            ::_exit(4); // the file was readable after all: nothing shown
        file.Set(kEditBoxSection, "b", "2");
        ::_exit(file.Save() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: saved over the unread file; 3/4: the test could not set up";
    ::chmod(path.c_str(), 0600);
    EXPECT_EQ(GbkToUtf8(test::ReadFileBytes(path)), kept);

    // once the file reads again, saving works as before
    SettingsFile file(path);
    ASSERT_TRUE(file.Load());
    file.Set(kEditBoxSection, "b", "2");
    EXPECT_TRUE(file.Save());
    EXPECT_EQ(SettingsFile(path).Load(), true);
}

TEST(DataFolderTest, DefaultIsTheFolderBesideTheProgramElseTheUserDataFolder)
{
    struct Case {
        bool beside;
        const char* xdg;
        const char* home;
        fs::path expected;
    };
    const Case cases[] = {
        { true, "/x/share", "/home/u", "/opt/sq/data" },            // a data folder beside the program wins
        { false, "/x/share", "/home/u", "/x/share/shangque" },      // then XDG_DATA_HOME
        { false, nullptr, "/home/u", "/home/u/.local/share/shangque" },
        { false, "", "/home/u/", "/home/u/.local/share/shangque" }, // empty: as if unset
        { false, "rel/share", "/home/u", "/home/u/.local/share/shangque" }, // relative: ignored
        { false, nullptr, nullptr, "/opt/sq/data" },                // nothing known: beside the program
    };
    for (const Case& c : cases)
        EXPECT_EQ(DataFolder::ChooseDefault("/opt/sq", c.beside, c.xdg, c.home), c.expected)
            << c.beside << " " << (c.xdg ? c.xdg : "(unset)") << " " << (c.home ? c.home : "(unset)");
}

TEST(DataFolderTest, DefaultsAndOverride)
{
    // the folder of this test program, wherever it is started from
    EXPECT_TRUE(fs::exists(DataFolder::ProgramDir() / fs::read_symlink("/proc/self/exe").filename()));
    test::TempDir xdg;
    const char* saved = std::getenv("XDG_DATA_HOME");
    const std::string savedXdg = saved ? saved : "";
    ::setenv("XDG_DATA_HOME", xdg.path().c_str(), 1);
    const fs::path beside = DataFolder::ProgramDir() / "data";
    ASSERT_FALSE(fs::exists(beside)) << "the test needs no data folder beside the test program";

    DataFolder::Set({});
    EXPECT_FALSE(DataFolder::IsOverridden());
    EXPECT_EQ(DataFolder::Path(), xdg / "shangque");
    EXPECT_EQ(DataFolder::File("setsoft.ini"), xdg / "shangque" / "setsoft.ini");
    EXPECT_EQ(DataFolder::WorkingDataPath("data.db"), xdg / "shangque" / "data.db");
    EXPECT_TRUE(DataFolder::EnsureExists());
    EXPECT_TRUE(fs::is_directory(xdg / "shangque"));

    // a data folder beside the program takes over, with data.db and idjl under the current folder
    fs::create_directory(beside);
    EXPECT_EQ(DataFolder::Path(), beside);
    EXPECT_EQ(DataFolder::File("setsoft.ini"), beside / "setsoft.ini");
    EXPECT_EQ(DataFolder::WorkingDataPath("data.db"), fs::current_path() / "data" / "data.db");
    fs::remove(beside);
    if (saved)
        ::setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
    else
        ::unsetenv("XDG_DATA_HOME");

    test::TempDir dir;
    DataFolder::Set(dir / "a" / ".." / "d");
    EXPECT_TRUE(DataFolder::IsOverridden());
    EXPECT_EQ(DataFolder::Path(), dir / "d");
    EXPECT_EQ(DataFolder::File("zxt.html"), dir / "d" / "zxt.html");
    EXPECT_EQ(DataFolder::WorkingDataPath("idjl"), dir / "d" / "idjl");
    EXPECT_TRUE(DataFolder::EnsureExists());
    EXPECT_TRUE(fs::is_directory(dir / "d"));
    DataFolder::Set({});
}

} // namespace
} // namespace shangque
