// What was alerted stays alerted: across instances (a restart, a new CLI run) and until it can no longer
// come back; the pass's alert then holds only the new rows.
#include "notify/AlertMemory.h"
#include "TempDir.h"
#include "notify/WatcherAlerts.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace shangque::test {
namespace {

TEST(AlertMemoryTest, KeysAreAlertedOnceAcrossRestartsUntilTheyExpire)
{
    TempDir dir;
    const auto file = dir.path() / "alerted.txt";
    const long long now = 1765000000;
    {
        AlertMemory first(file);
        EXPECT_EQ(first.TakeNew(AlertMemory::kRefund, { "A", "B", "A" }, now), (std::vector<std::string> { "A", "B" }));
        EXPECT_EQ(first.TakeNew(AlertMemory::kGroupOrder, { "A" }, now), std::vector<std::string> { "A" });
        EXPECT_TRUE(first.error().empty());
    }
    struct stat info { };
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 077, 0u); // buyers' order numbers: owner-only

    AlertMemory second(file); // the next run
    EXPECT_EQ(second.TakeNew(AlertMemory::kRefund, { "B", "C" }, now + 60), std::vector<std::string> { "C" });
    EXPECT_TRUE(second.Knows(AlertMemory::kGroupOrder, "A"));
    // a group lasts a day: after two its id is forgotten; a refund is kept for the watcher's 30 days
    EXPECT_EQ(second.TakeNew(AlertMemory::kGroupOrder, { "A" }, now + 3 * 86400), std::vector<std::string> { "A" });
    EXPECT_TRUE(second.TakeNew(AlertMemory::kRefund, { "A" }, now + 30 * 86400).empty());
    EXPECT_EQ(second.TakeNew(AlertMemory::kRefund, { "A" }, now + 32 * 86400), std::vector<std::string> { "A" });
}

TEST(AlertMemoryTest, APassAlertsOnlyItsNewRowsAndAnUnwritableMemoryStillAlerts)
{
    TempDir dir;
    AlertMemory memory(dir.path() / "alerted.txt");
    RefundRow a;
    a.order_sn = "201212-1";
    a.goods_id = "300101";
    RefundRow b = a;
    b.order_sn = "201212-2";
    ASSERT_TRUE(RefundsAlert({ a }, memory, 100));
    const auto second = RefundsAlert({ a, b }, memory, 200);
    ASSERT_TRUE(second);
    EXPECT_NE(second->text.find("新退款申请 1 条"), std::string::npos);
    EXPECT_NE(second->text.find("201212-2"), std::string::npos);
    EXPECT_EQ(second->text.find("201212-1"), std::string::npos);
    EXPECT_FALSE(RefundsAlert({ a, b }, memory, 300));

    // a folder that cannot hold the file: the alert still goes, and the memory says why
    AlertMemory broken(dir.path() / "alerted.txt" / "inside");
    EXPECT_TRUE(RefundsAlert({ a }, broken, 100));
    EXPECT_FALSE(broken.error().empty());
}

} // namespace
} // namespace shangque::test
