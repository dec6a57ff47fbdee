// The "变化" column and the rank-drop alerts over stored histories, with real lookups against the
// simulator: a keyword whose rank is 5 (and one that is found nowhere), a category item at 150 / 43.
#include "notify/RankAlerts.h"
#include "SimCategory.h"
#include "SimGoods.h"
#include "SimHostsTest.h"
#include "TempDir.h"
#include "store/CategoryHistory.h"
#include "store/KeywordHistory.h"

namespace shangque::test {
namespace {

class KeywordRowsSink : public KeywordRankSink {
public:
    void RowsAdded(std::vector<KeywordRankRow> added) override
    {
        for (auto& row : added)
            rows.push_back(std::move(row));
    }
    void Message(const std::string&) override { }
    std::vector<KeywordRankRow> rows;
};

class CategoryRowsSink : public CategoryRankSink {
public:
    void RowAdded(int, const CategoryRankRow&) override { }
    void RankSet(int, int, int, int) override { }
    void Message(const std::string&, const std::string&) override { }
};

class RankAlertsTest : public SimHostsTest {
protected:
    void SetUp() override
    {
        SimHostsTest::SetUp();
        ASSERT_TRUE(keywords.OpenKeywordHistory().ok);
        ASSERT_TRUE(categories.OpenCategoryHistory().ok);
    }

    // One lookup of a keyword: the goods item's row and what the alerts make of it.
    std::pair<KeywordRankRow, std::vector<RankMove>> LookUp(const std::string& keyword)
    {
        KeywordRankFinder finder(gate, keywords);
        KeywordLookupInput input;
        input.goods_id = sim_goods::kTargetId;
        input.keywords = { keyword };
        KeywordRowsSink sink;
        const KeywordLookupSummary summary = finder.RunKeywordRankLookup(input, sink);
        EXPECT_EQ(sink.rows.size(), 1u);
        return { sink.rows.empty() ? KeywordRankRow {} : sink.rows.back(),
            RankDrops(KeywordRankMoves(input.goods_id, summary), 3) };
    }
    void Store(const std::string& keyword, const std::string& rank)
    {
        ASSERT_TRUE(keywords.StoreKeywordRank(sim_goods::kTargetId, keyword, rank, "1", "1", "2026-12-01 10:00:00").ok);
    }

    TempDir dir;
    KeywordHistory keywords { dir / "Keywords.mdb" };
    CategoryHistory categories { dir / "ListRanking.mdb" };
    KeywordFinderGate gate;
};

TEST_F(RankAlertsTest, ChangeColumnFollowsTheKeywordsHistory)
{
    // rank 5 every time; the record before each lookup decides the change
    auto [first, drops] = LookUp("女鞋");
    EXPECT_EQ(first.rank, "5");
    EXPECT_EQ(first.change, "新");
    EXPECT_TRUE(drops.empty());
    EXPECT_EQ(LookUp("女鞋").first.change, "-");
    Store("女鞋", "9");
    EXPECT_EQ(LookUp("女鞋").first.change, "↑4");
    Store("女鞋", "2");
    auto [fell, fellDrops] = LookUp("女鞋");
    EXPECT_EQ(fell.change, "↓3");
    ASSERT_EQ(fellDrops.size(), 1u); // 3 places at a threshold of 3
    EXPECT_EQ(fellDrops[0].previous, 2);
    EXPECT_EQ(fellDrops[0].current, 5);
    EXPECT_EQ(keywords.Records(sim_goods::kTargetId, "女鞋").size(), 6u);

    Store("无货词", "8");
    auto [gone, goneDrops] = LookUp("无货词");
    EXPECT_EQ(gone.rank, "未找到排名");
    EXPECT_EQ(gone.change, "掉出");
    ASSERT_EQ(goneDrops.size(), 1u);
    EXPECT_EQ(goneDrops[0].current, 0);
}

TEST_F(RankAlertsTest, AFailedCheckShowsNoChangeAndNeverAlerts)
{
    Store("女鞋", "1");
    sim().SetFault("/search", Fault(SimFaultKind::Http500));
    auto [row, drops] = LookUp("女鞋");
    EXPECT_EQ(row.rank, "查询失败");
    EXPECT_EQ(row.change, "");
    EXPECT_TRUE(drops.empty());
    EXPECT_EQ(keywords.Records(sim_goods::kTargetId, "女鞋").size(), 1u);
}

TEST_F(RankAlertsTest, CategoryChangeNamesEachChosenLevel)
{
    CategoryRankFinder finder(categories);
    finder.SetPagePause(std::chrono::milliseconds(0));
    CategoryLookupInput input;
    input.category_ids = { 1, 101, -1 };
    input.goods_ids = { sim_category::kTargetId }; // 150 in level 1, 43 in level 2
    CategoryRowsSink sink;
    auto summary = finder.RunCategoryLookup(input, sink);
    ASSERT_EQ(summary.goods.size(), 1u);
    EXPECT_EQ(summary.goods[0].change, "一级新 二级新");

    ASSERT_TRUE(
        categories.StoreCategoryRank(sim_category::kTargetId, "100", "50", "", "2026-12-01 10:00:00", "1", "1").ok);
    summary = finder.RunCategoryLookup(input, sink);
    EXPECT_EQ(summary.goods[0].change, "一级↓50 二级新"); // 43 is a paid slot: never compared with a natural 50
    const auto drops = RankDrops(CategoryRankMoves(input.category_ids, summary), 10);
    ASSERT_EQ(drops.size(), 1u);
    EXPECT_EQ(drops[0].where, "一级类目");

    input.category_ids = { 1, -1, -1 };
    summary = finder.RunCategoryLookup(input, sink);
    EXPECT_EQ(summary.goods[0].change, "-");

    // no listing page could be read: no change shown and no "fell out" alert
    sim().SetFault("/operation/", Fault(SimFaultKind::Http500));
    summary = finder.RunCategoryLookup(input, sink);
    ASSERT_EQ(summary.goods.size(), 1u);
    EXPECT_EQ(summary.goods[0].ranks[0], "");
    EXPECT_EQ(summary.goods[0].change, "");
    EXPECT_TRUE(RankDrops(CategoryRankMoves(input.category_ids, summary), 10).empty());
}

} // namespace
} // namespace shangque::test
