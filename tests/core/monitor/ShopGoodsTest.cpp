// The shop goods listing against the simulator: order and duplicates kept, the 500 cap, a rejected shop,
// ids refused before any request, and failed answers that must not pass for an empty shop.
#include "RefusalAnswers.h"
#include "monitor/ShopGoods.h"
#include "SimHostsTest.h"
#include "SimShop.h"

#include <gtest/gtest.h>

namespace shangque::test {
namespace {

// Runs against the simulated hosts, so tests can inspect the requests made and set faults per
// path.
class ShopGoodsTest : public SimHostsTest { };

TEST_F(ShopGoodsTest, ListsIdsInAnswerOrderWithDuplicatesAndCapsAt500)
{
    // Ids come back in the order of the answer, with the repeated goods id listed twice; nothing
    // is sorted or removed.
    const ShopGoodsListing repeat = ListShopGoods(sim_shop::kRepeatShopId);
    ASSERT_TRUE(repeat.ok) << repeat.error;
    EXPECT_EQ(repeat.goods_ids,
        (std::vector<std::string> { sim_shop::kGroupGoodsA, sim_shop::kRepeatOtherGoods, sim_shop::kGroupGoodsA }));

    // The spaces and CRLF around the id are trimmed before the id is checked and put into the
    // request path.
    const ShopGoodsListing big = ListShopGoods(std::string(" ") + sim_shop::kBigShopId + "\r\n");
    ASSERT_TRUE(big.ok) << big.error;
    ASSERT_EQ(big.goods_ids.size(), 500u);
    EXPECT_EQ(big.goods_ids.front(), "3100001");
    EXPECT_EQ(big.goods_ids.back(), "3100500");

    // The big shop gets a single request for page 1 with size 500, so no ids past the first 500
    // are fetched.
    const auto requests = sim().RequestsTo(std::string("/v2/mall/") + sim_shop::kBigShopId + "/goods");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_NE(requests[0].target.find("page=1&size=500&sort_type=PRIORITY&pdduid=0"), std::string::npos);
}

TEST_F(ShopGoodsTest, TextHasCrLfAfterEachId)
{
    const ShopGoodsListing small = ListShopGoods(sim_shop::kSmallShopId);
    ASSERT_TRUE(small.ok);
    // Every id, the last one included, is followed by CRLF; an empty listing gives an empty
    // string.
    EXPECT_EQ(ShopGoodsText(small), "300701\r\n300702\r\n300703\r\n");
    EXPECT_EQ(ShopGoodsText(ShopGoodsListing {}), "");
}

TEST_F(ShopGoodsTest, RejectedShopAndNonDigitIds)
{
    const ShopGoodsListing rejected = ListShopGoods(sim_shop::kRejectedShopId);
    EXPECT_FALSE(rejected.ok);
    EXPECT_TRUE(rejected.rejected);
    EXPECT_EQ(rejected.error, "店铺ID填写错误");
    EXPECT_TRUE(rejected.goods_ids.empty());

    sim().ClearRequests();
    // Empty, blank, letter-containing, path-like, signed and space-containing ids are each refused
    // as a wrong shop id.
    for (const char* bad : { "", "  ", "12a", "12/../34", "-5", "1 2" }) {
        const ShopGoodsListing listing = ListShopGoods(bad);
        EXPECT_TRUE(listing.rejected) << bad;
        EXPECT_EQ(listing.error, "店铺ID填写错误") << bad;
    }
    // The request log was cleared before the loop, so an empty log shows that no refused id caused
    // a request.
    EXPECT_TRUE(sim().Requests().empty());
}

TEST_F(ShopGoodsTest, RefusalsAndUnreadableAnswersAreFailuresWithThePlatformsWords)
{
    for (const RefusalCase& refusal : RefusalCases()) {
        // Each refusal case replaces the fault on the listing path before the next call.
        sim().SetFault("/v2/mall", refusal.fault);
        const ShopGoodsListing listing = ListShopGoods(sim_shop::kSmallShopId);
        EXPECT_FALSE(listing.ok) << refusal.name;
        EXPECT_FALSE(listing.rejected) << refusal.name; // not "店铺ID填写错误": the shop id was fine
        EXPECT_EQ(listing.error, refusal.message) << refusal.name;
        // refused matches whether the platform's answer asked for verification.
        EXPECT_EQ(listing.refused, refusal.verification) << refusal.name;
        EXPECT_TRUE(listing.goods_ids.empty()) << refusal.name;
    }
    // A cut-off JSON body and a reset connection also fail with some message, and are never read
    // as an empty shop.
    for (SimFaultKind kind : { SimFaultKind::TruncatedJson, SimFaultKind::Reset }) {
        sim().SetFault("/v2/mall", Fault(kind));
        const ShopGoodsListing listing = ListShopGoods(sim_shop::kSmallShopId);
        EXPECT_FALSE(listing.ok) << SimFaultKindName(kind);
        EXPECT_FALSE(listing.error.empty()) << SimFaultKindName(kind);
    }
    // a JSON answer that is no listing is not a shop without goods either
    EXPECT_FALSE(ReadShopGoods(R"({"server_time":1765000000})").ok);
    EXPECT_TRUE(ReadShopGoods(R"({"goods_list":[],"total":0})").ok);
}

TEST_F(ShopGoodsTest, SaysWhenTheShopHasMoreGoodsThanTheListShows)
{
    const ShopGoodsListing big = ListShopGoods(sim_shop::kBigShopId);
    ASSERT_TRUE(big.ok);
    // total is the shop's own count, which is larger than the 500 ids fetched; that gap is what
    // Truncated reports.
    EXPECT_EQ(big.total, sim_shop::kBigShopGoods);
    EXPECT_TRUE(big.Truncated());
    const ShopGoodsListing small = ListShopGoods(sim_shop::kSmallShopId);
    EXPECT_FALSE(small.Truncated());
}

} // namespace
} // namespace shangque::test
