// The hot-word finder: its query bodies, its readers of the category and hot-word answers, and whole
// queries against the simulator (several words, failures that must not read as "完成").
#include "MerchantTestSession.h"

#include "RefusalAnswers.h"
#include "backend/HotWordFinder.h"

#include <gmock/gmock.h>

namespace shangque::test {
namespace {

using ::testing::ElementsAre;

class HotWordFinderTest : public MerchantSimTest { };

struct Collected : HotWordSink {
    void RowsAdded(std::vector<HotWordRow> batch) override
    {
        for (HotWordRow& row : batch)
            rows.push_back(std::move(row));
    }
    std::vector<HotWordRow> rows;
};

TEST(HotWordRules, QueryBodiesAreTheEndpointsBytes)
{
    struct Case {
        std::array<std::string, 3> ids;
        std::string word;
        int days;
        std::string body;
    };
    const Case cases[] = {
        { { "1", "101", "10101" }, "连衣裙", 7,
            R"({"index":0,"offset":1000,"cat_1_id":"1","cat_2_id":"101","cat_3_id":"10101","query":"连衣裙","sort":"heat","asc":false,"days":"7"})" },
        // words only: every category id is an empty string; "昨天" sends "1"
        { { "", "", "" }, "夏", 1,
            R"({"index":0,"offset":1000,"cat_1_id":"","cat_2_id":"","cat_3_id":"","query":"夏","sort":"heat","asc":false,"days":"1"})" },
        // a typed quote or backslash is escaped, never pasted into the body
        { { "1", "", "" }, R"(a","asc":true,"x":"\)", 7,
            R"({"index":0,"offset":1000,"cat_1_id":"1","cat_2_id":"","cat_3_id":"","query":"a\",\"asc\":true,\"x\":\"\\","sort":"heat","asc":false,"days":"7"})" },
    };
    for (const Case& c : cases) {
        HotWordQuery query { c.ids, {}, c.days };
        EXPECT_EQ(HotWordFinder::QueryBody(query, c.word), c.body);
    }
}

TEST(HotWordRules, QualityIndexRoundsHalfUpInWholeNumbers)
{
    const std::array<std::array<const char*, 3>, 8> cases = { {
        { "1500", "300", "500" },
        { "1", "3", "33" },
        { "2", "3", "67" },
        { "1", "200", "1" }, // 0.5 goes up
        { "1", "201", "0" },
        { "7", "0", "0" },
        { "0", "0", "0" },
        { "abc", "3", "0" },
    } };
    for (const auto& [heat, richness, quality] : cases)
        EXPECT_EQ(HotWordFinder::QualityIndex(heat, richness), quality) << heat << "/" << richness;
    // far past a double's exact range
    EXPECT_EQ(HotWordFinder::QualityIndex("9223372036854775807", "1"), "922337203685477580700");
}

TEST(HotWordRules, ReadsCategoryAnswersOnlyFromTheirLists)
{
    using Items = std::vector<ShopCategory>;
    // level 1: names in \u escapes, one of them holding an escaped quote; empty names and ids <= 0 are left out
    EXPECT_EQ(HotWordFinder::ParseTopCategories(
                  R"({"success":true,"result":[{"id":1,"name":"\u5973\u88c5"},{"id":2,"name":"a\"b"},)"
                  R"({"id":0,"name":"x"},{"id":3,"name":""},{"id":"4","name":"\u978b"}]})"),
        (Items { { "女装", 1 }, { "a\"b", 2 }, { "鞋", 4 } }));
    // an error answer is an object: no box gets filled with empty items
    EXPECT_FALSE(HotWordFinder::ParseTopCategories(R"({"success":false,"error_msg":"会话已过期"})"));
    EXPECT_FALSE(HotWordFinder::ParseLevel2Categories(R"({"success":false,"error_code":40001})"));
    EXPECT_FALSE(HotWordFinder::ParseLevel3Categories("not json"));
    EXPECT_EQ(HotWordFinder::ParseLevel2Categories(R"([{"id":101,"cat_name":"\u8fde\u8863\u88d9"}])"),
        (Items { { "连衣裙", 101 } }));
    // level 3: a name missing in one element cannot shift the names of the others onto wrong ids
    EXPECT_EQ(HotWordFinder::ParseLevel3Categories(
                  R"([{"cat_id_3":"10101"},{"cat_id_3":"10102","cat_name":"短裙"},{"cat_name":"x","cat_id_3":"-5"}])"),
        (Items { { "短裙", 10102 } }));
}

TEST(HotWordRules, SplitsTheWordsBoxAtLineBreaks)
{
    EXPECT_THAT(HotWordFinder::SplitWords("a\r\n\r\nb\r\n"), ElementsAre("a", "", "b"));
    EXPECT_THAT(HotWordFinder::SplitWords("a\nb"), ElementsAre("a", "b"));
    EXPECT_TRUE(HotWordFinder::SplitWords("").empty());
}

TEST_F(HotWordFinderTest, LoadsTheThreeCategoryLevelsOfTheShop)
{
    ASSERT_TRUE(session.ReadShop().ok); // the shop id goes into the paths of levels 2 and 3
    const ShopCategoryList top = HotWordFinder::LoadShopCategories(session);
    ASSERT_TRUE(top.ok);
    EXPECT_EQ(top.items, (std::vector<ShopCategory> { { "女装", 1 }, { "男装", 2 }, { "鞋包", 3 } }));
    const ShopCategoryList second = HotWordFinder::LoadShopSubCategories(session, 2, 1);
    EXPECT_EQ(second.items, (std::vector<ShopCategory> { { "连衣裙", 101 }, { "T恤", 102 } }));
    const ShopCategoryList third = HotWordFinder::LoadShopSubCategories(session, 3, 101);
    EXPECT_EQ(third.items, (std::vector<ShopCategory> { { "长裙", 10101 }, { "短裙", 10102 } }));

    BrowserCookieStore::Instance().Clear(); // requests share the browser's cookie store
    PlatformSession loggedOut; // the backend answers an error object: nothing to fill the box with
    EXPECT_FALSE(HotWordFinder::LoadShopCategories(loggedOut).ok);
    EXPECT_FALSE(HotWordFinder::LoadShopSubCategories(loggedOut, 2, 1).ok); // no shop id: nothing is asked
    EXPECT_TRUE(sim().RequestsTo("/malls//commit/categories").empty());
}

TEST_F(HotWordFinderTest, EachWordIsOneQueryWithTheSameCategories)
{
    HotWordQuery query { { "1", "101", "" }, HotWordFinder::SplitWords("夏季\r\n\r\n大码"), 7 };
    Collected sink;
    const HotWordSummary summary = HotWordFinder::QueryHotWords(session, query, sink, {}, std::chrono::milliseconds(1));
    EXPECT_TRUE(summary.completed);
    EXPECT_EQ(summary.message, "完成");
    const auto bodies = BodiesTo(HotWordFinder::kQueryPath);
    ASSERT_EQ(bodies.size(), 3u);
    EXPECT_EQ(bodies[1], HotWordFinder::QueryBody(query, "")); // the empty line is the query without a word
    for (const SimRequestRecord& request : sim().RequestsTo(HotWordFinder::kQueryPath))
        EXPECT_EQ(request.Header("Content-Type"), "application/json; charset=UTF-8");
    ASSERT_EQ(sink.rows.size(), 15u); // five rows per answer, in query order
    EXPECT_EQ(sink.rows[0], (HotWordRow { "夏季", "1500", "300", "500" }));
    EXPECT_EQ(sink.rows[5].word, "连衣裙"); // no word: the deepest chosen category's words
    EXPECT_EQ(sink.rows[10].word, "大码");
    EXPECT_EQ(sink.rows[4].quality, "0"); // richness 0
}

TEST_F(HotWordFinderTest, AFailedQueryEndsWithItsErrorNotDone)
{
    Collected sink;
    HotWordQuery refused { { "", "", "" }, { "夏季", "封禁词", "大码" }, 7 };
    HotWordSummary summary = HotWordFinder::QueryHotWords(session, refused, sink, {}, std::chrono::milliseconds(1));
    EXPECT_FALSE(summary.completed);
    EXPECT_EQ(summary.message, "封禁词：该词暂不支持查询"); // the refused word named
    EXPECT_EQ(sink.rows.size(), 10u); // the other words still come

    // what the platform answers when polled often: a failure with its words, never "完成" with no rows
    for (const RefusalCase& refusal : RefusalCases()) {
        sim().SetFault(HotWordFinder::kQueryPath, refusal.fault);
        Collected none;
        summary = HotWordFinder::QueryHotWords(session, { { "1", "", "" }, {}, 7 }, none);
        EXPECT_FALSE(summary.completed) << refusal.name;
        EXPECT_EQ(summary.message, refusal.message) << refusal.name;
        EXPECT_TRUE(none.rows.empty()) << refusal.name;
    }
    // the category boxes: a refusal is a failure with its words, not an empty box
    for (const RefusalCase& refusal : RefusalCases()) {
        sim().SetFault("/earth/api/mallInfo/catList", refusal.fault);
        const ShopCategoryList list = HotWordFinder::LoadShopCategories(session);
        EXPECT_FALSE(list.ok) << refusal.name;
        EXPECT_EQ(list.failure, refusal.message) << refusal.name;
    }
    sim().SetFault(HotWordFinder::kQueryPath, Fault(SimFaultKind::TruncatedJson));
    Collected none;
    summary = HotWordFinder::QueryHotWords(session, { { "1", "", "" }, {}, 7 }, none);
    EXPECT_EQ(summary.message, "平台返回了无法识别的内容");
}

TEST_F(HotWordFinderTest, StopEndsTheQueriesAtOnce)
{
    std::stop_source stop;
    struct StopAfterFirst : Collected {
        std::stop_source* source = nullptr;
        void RowsAdded(std::vector<HotWordRow> batch) override
        {
            Collected::RowsAdded(std::move(batch));
            source->request_stop();
        }
    } sink;
    sink.source = &stop;
    const HotWordSummary summary = HotWordFinder::QueryHotWords(
        session, { { "1", "", "" }, { "a", "b", "c" }, 7 }, sink, stop.get_token(), std::chrono::seconds(30));
    EXPECT_TRUE(summary.stopped);
    EXPECT_EQ(BodiesTo(HotWordFinder::kQueryPath).size(), 1u);
}

} // namespace
} // namespace shangque::test
