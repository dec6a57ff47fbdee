// The file "idjl": each id once, exact-item removal, and nothing but goods ids in it.
#include "monitor/MonitoredGoodsFile.h"

#include "TempDir.h"

#include <gtest/gtest.h>

namespace shangque {
namespace {

using test::ReadFileBytes;
using test::TempDir;
using test::WriteFileBytes;

TEST(MonitoredGoodsFileTest, AddsEachIdOnceInOrder)
{
    TempDir dir;
    MonitoredGoodsFile file(dir / "data" / "idjl"); // the folder is created on the first write
    EXPECT_EQ(file.ReadText(), "|");
    EXPECT_TRUE(file.Ids().empty());
    EXPECT_TRUE(file.Add("123"));
    EXPECT_TRUE(file.Add("456"));
    EXPECT_TRUE(file.Add("123"));
    EXPECT_TRUE(file.Add("12")); // a prefix of another id is an id of its own
    EXPECT_EQ(ReadFileBytes(dir / "data" / "idjl"), "|123|456|12|");
    EXPECT_EQ(file.Ids(), (std::vector<std::string> { "123", "456", "12" }));
}

TEST(MonitoredGoodsFileTest, RefusesWhatIsNoGoodsId)
{
    TempDir dir;
    MonitoredGoodsFile file(dir / "idjl");
    for (const char* bad : { "", "12a", "1|2", "../x", " 12" })
        EXPECT_FALSE(file.Add(bad)) << bad;
    EXPECT_FALSE(std::filesystem::exists(dir / "idjl"));
}

TEST(MonitoredGoodsFileTest, RemovesTheExactItemOnly)
{
    struct Case {
        const char* before;
        const char* id;
        const char* after;
    } cases[] = {
        { "|122|5|22|", "22", "|122|5|" },
        { "|22|", "22", "|" },
        { "|122|", "22", "|122|" },
        { "|22|7|22|", "22", "|7|" },
        { "|", "22", "|" },
    };
    TempDir dir;
    MonitoredGoodsFile file(dir / "idjl");
    for (const Case& c : cases) {
        WriteFileBytes(dir / "idjl", c.before);
        EXPECT_TRUE(file.Remove(c.id));
        EXPECT_EQ(ReadFileBytes(dir / "idjl"), c.after) << c.before;
    }
}

TEST(MonitoredGoodsFileTest, AHandEditedFileKeepsItsContent)
{
    TempDir dir;
    WriteFileBytes(dir / "idjl", "|1||abc|2");
    MonitoredGoodsFile file(dir / "idjl");
    EXPECT_EQ(file.Ids(), (std::vector<std::string> { "1", "abc", "2" })); // blank pieces skipped
    EXPECT_TRUE(file.Add("3"));
    EXPECT_EQ(ReadFileBytes(dir / "idjl"), "|1||abc|2|3|");
}

} // namespace
} // namespace shangque
