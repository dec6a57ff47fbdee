#pragma once
// The test program's shared simulator with the public API and mobile web hosts on it, a fresh category
// history per test and a sink that rebuilds the grid rows from the lookup's events.
#include "SimCategory.h"
#include "SimHostsTest.h"
#include "TempDir.h"
#include "ranking/CategoryRankFinder.h"
#include "store/CategoryHistory.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace shangque::test {

class GridSink : public CategoryRankSink {
public:
    void RowAdded(int key, const CategoryRankRow& row) override
    {
        auto lock = Lock();
        Note();
        order.push_back(key);
        rows[key] = row;
    }
    void RankSet(int key, int level, int position, int paidCount) override
    {
        auto lock = Lock();
        Note();
        rows[key].SetRank(level, position, paidCount);
    }
    void RankFailed(int key, int level) override
    {
        auto lock = Lock();
        Note();
        rows[key].ranks[level - 1] = CategoryRankFinder::kFailedText;
    }
    void Message(const std::string& text, const std::string& caption) override
    {
        auto lock = Lock();
        messages.emplace_back(text, caption);
    }
    void GoodsDone(const CategoryGoodsResult& result) override { Lock(), goods.push_back(result); }
    void Finished(const CategoryLookupSummary& s) override { Lock(), summary = s, ++finished; }

    // The rows in the order they were added.
    std::vector<CategoryRankRow> Rows()
    {
        auto lock = Lock();
        std::vector<CategoryRankRow> out;
        for (int key : order)
            out.push_back(rows[key]);
        return out;
    }
    std::size_t EventCount()
    {
        auto lock = Lock();
        return events;
    }

    std::unique_lock<std::mutex> Lock() { return std::unique_lock<std::mutex>(m_mutex); }

    std::vector<int> order;
    std::map<int, CategoryRankRow> rows;
    std::vector<std::pair<std::string, std::string>> messages;
    std::vector<CategoryGoodsResult> goods;
    CategoryLookupSummary summary;
    int finished = 0;
    std::atomic<bool> stopCalled { false };
    bool eventAfterStop = false;

private:
    void Note()
    {
        ++events;
        if (stopCalled)
            eventAfterStop = true;
    }
    std::mutex m_mutex;
    std::size_t events = 0;
};

// A finder over a history of its own in a folder of its own, without pauses: one for each case of a table.
struct OwnFinder {
    OwnFinder() { finder.SetPagePause(std::chrono::milliseconds(0)); }

    TempDir dir;
    CategoryHistory history { dir / "ListRanking.mdb" };
    bool opened = history.OpenCategoryHistory().ok;
    CategoryRankFinder finder { history };
};

class CategoryRankTest : public SimHostsTest {
protected:
    std::vector<std::string> SimHostKeys() const override { return { "public_api", "mobile_web" }; }
    void SetUp() override
    {
        SimHostsTest::SetUp();
        history = std::make_unique<CategoryHistory>(dir / "ListRanking.mdb");
        ASSERT_TRUE(history->OpenCategoryHistory().ok);
        finder = std::make_unique<CategoryRankFinder>(*history);
        finder->SetPagePause(std::chrono::milliseconds(0));
    }
    void TearDown() override
    {
        finder.reset();
        SimHostsTest::TearDown();
    }

    static CategoryLookupInput Input(std::array<long long, 3> ids, std::vector<std::string> goods)
    {
        CategoryLookupInput input;
        input.category_ids = ids;
        input.goods_ids = std::move(goods);
        input.silent = true;
        return input;
    }

    // Offsets of the listing requests of one category, in order.
    std::vector<std::string> Offsets(long long category)
    {
        std::vector<std::string> offsets;
        for (const auto& request : sim().RequestsTo("/operation/" + std::to_string(category) + "/groups"))
            if (request.params.count("size") && request.params.find("size")->second == "100")
                offsets.push_back(request.params.find("offset")->second);
        return offsets;
    }

    TempDir dir;
    std::unique_ptr<CategoryHistory> history;
    std::unique_ptr<CategoryRankFinder> finder;
};

} // namespace shangque::test
