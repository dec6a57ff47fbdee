// The title word splitter and the goods summary against the simulator.
#include "KeywordRankFixture.h"

#include "SimMerchant.h"
#include "ranking/GoodsSummary.h"
#include "ranking/TitleWordSplitter.h"
#include "web/BrowserCookieStore.h"

namespace shangque::test {
namespace {

// The first case's goods name is "a b a" and gives "a\r\nb": repeated words are dropped and the
// first order is kept. Without cookies the backend refuses, yet the result is still ok with an
// empty text and the same message.
TEST_F(KeywordRankTest, SplitsTheTitleIntoDistinctWords)
{
    const std::string session = std::string(SimMerchant::kSessionCookie) + "=" + SimMerchant::Of(sim()).IssueSession();
    struct Case {
        const char* goodsId;
        std::string cookies;
        const char* text;
    };
    const Case cases[] = {
        {sim_goods::kRepeatWordsId, session, "a\r\nb"},
        {sim_goods::kTargetId, session, "夏季新款\r\n女鞋\r\n平底\r\n单鞋"},
        {sim_goods::kTargetId, "", ""}, // the backend refuses: no words, still done
    };
    for (Case c : cases) {
        // Clearing the shared cookie store keeps one case's cookies from carrying into the next.
        BrowserCookieStore::Instance().Clear(); // the words request keeps the shared store in step
        const TitleWordsResult result = TitleWordSplitter::SplitTitleWords(c.goodsId, c.cookies);
        EXPECT_TRUE(result.ok);
        EXPECT_EQ(result.keywords_text, c.text) << c.goodsId;
        EXPECT_EQ(result.message, "智能拆词完成");
    }
    const auto posts = sim().RequestsTo("/venus/api/query/keywords");
    ASSERT_FALSE(posts.empty());
    EXPECT_EQ(posts[0].method, "POST");
    // The id goes out as a JSON number, in a compact body.
    EXPECT_EQ(posts[0].body, R"({"goodsList":[{"goodsId":880002,"goodsName":"a b a"}]})");
    EXPECT_EQ(posts[0].Header("Content-Type"), "application/json; charset=UTF-8");

    std::string cookies;
    for (const char* bad : {"", "88 0001", "1,\"goodsName\":\"x\"}]}"}) {
        const TitleWordsResult refused = TitleWordSplitter::SplitTitleWords(bad, cookies);
        EXPECT_FALSE(refused.ok);
        // An empty id has its own message. Any other id that is not all digits gets the
        // digits-only message.
        EXPECT_EQ(refused.message, *bad ? "宝贝id只能是数字" : "请先填写宝贝id");
    }
}

// Every "word" value anywhere in the answer is taken, with empty and repeated ones dropped, and
// joined by CRLF. An error answer has none and gives an empty text. GoodsNameOf takes the first
// "goodsName" only.
TEST(TitleWords, AnswerToKeywordText)
{
    const std::pair<const char*, const char*> cases[] = {
        {R"({"result":[{"keywords":[{"word":"a","heat":1},{"word":"b"},{"word":"a"}]}]})", "a\r\nb"},
        {R"({"word":"","x":1,"word":"c"})", "c"},
        {R"({"success":false,"errorCode":40001})", ""},
    };
    for (const auto& [answer, text] : cases)
        EXPECT_EQ(TitleWordSplitter::WordsToKeywordText(answer), text) << answer;
    EXPECT_EQ(TitleWordSplitter::GoodsNameOf(R"(x{"goodsName":"连衣裙 夏","goodsName":"y"})"), "连衣裙 夏");
    EXPECT_EQ(TitleWordSplitter::GoodsNameOf("no name here"), "");
}

TEST_F(KeywordRankTest, ReadsTheGoodsSummary)
{
    const GoodsSummary summary = GoodsSummary::Read(sim_goods::kTargetId);
    EXPECT_TRUE(summary.read);
    EXPECT_EQ(summary.sales, "1234");
    EXPECT_EQ(summary.PriceYuan(), "12.9");
    EXPECT_EQ(summary.thumb_url, sim().BaseUrl() + "/img/goods/880001.jpg");

    // An id that is not all digits is not read. A garbage answer leaves the summary unread and its
    // price text empty.
    EXPECT_FALSE(GoodsSummary::Read("12/../../x").read);
    sim().SetFault("/v3/goods", Fault(SimFaultKind::Garbage));
    const GoodsSummary garbage = GoodsSummary::Read(sim_goods::kTargetId);
    EXPECT_FALSE(garbage.read);
    EXPECT_EQ(garbage.PriceYuan(), "");
}

} // namespace
} // namespace shangque::test
