// The promotion bodies byte for byte, hostile words escaped, and the common answer readers.
#include "backend/PromotionRequests.h"

#include <gtest/gtest.h>

namespace shangque {
namespace {

TEST(PromotionRequests, BodiesHaveThePlatformsBytes)
{
    // Bids are thousandths of a yuan; the second keyword has no id, so it goes out as a manual
    // word with an empty keywordId string.
    KeywordBidsSubmit submit { "2147483650", "5001", "200", { { "30000000001", "女鞋", 350 }, { "", "凉鞋", 2010 } } };
    // Ids other than planId go out unquoted as numbers, and each body must match the expected
    // bytes exactly.
    const std::pair<std::string, std::string> cases[] = {
        { PromotionRequests::PlanListBody(50), R"({"pageNumber":1,"pageSize":50})" },
        { PromotionRequests::PlanListBody(60), R"({"pageNumber":1,"pageSize":60})" },
        { PromotionRequests::PlanLimitBody("2147483650", 150000), R"({"planId":"2147483650","maxCost":150000})" },
        { PromotionRequests::PlanDetailBody("1001"), R"({"pageNumber":1,"pageSize":60,"planId":"1001"})" },
        { PromotionRequests::RecommendedWordsBody("880001", "夏季 女鞋"),
            R"({"goodsList":[{"goodsId":880001,"goodsName":"夏季 女鞋"}]})" },
        { PromotionRequests::GoodsKeywordsBody("5001", 300), R"({"planGoodsId":5001,"pageNumber":1,"pageSize":300})" },
        { PromotionRequests::CheckKeywordBody("880001", "女鞋"), R"({"goodsId":880001,"word":"女鞋"})" },
        { PromotionRequests::KeywordBidsBody(submit),
            R"({"planId":"2147483650","planGoodsId":5001,"bid":200,"keywords":[{"manual":0,"word":"女鞋","keywordId":30000000001,"bid":350},{"manual":1,"word":"凉鞋","keywordId":"","bid":2010}]})" },
        // ids past 32 and 63 bits go out unchanged
        { PromotionRequests::CheckKeywordBody("18446744073709551615", "x"),
            R"({"goodsId":18446744073709551615,"word":"x"})" },
    };
    for (const auto& [body, expected] : cases)
        EXPECT_EQ(body, expected);
}

TEST(PromotionRequests, HostileTextIsEscapedAndBadIdsBuildNothing)
{
    // Quotes and backslashes in the word are escaped, so the text cannot close its string and add
    // a goodsId of its own.
    EXPECT_EQ(PromotionRequests::CheckKeywordBody("1", "a\",\"goodsId\":2,\"x\":\"\\"),
        R"({"goodsId":1,"word":"a\",\"goodsId\":2,\"x\":\"\\"})");
    EXPECT_EQ(PromotionRequests::RecommendedWordsBody("1", "line\nbreak\x01"),
        R"({"goodsList":[{"goodsId":1,"goodsName":"line\nbreak\u0001"}]})");
    KeywordBidsSubmit submit { "1", "2", "3", { { "", "\"}]}", 1 } } };
    EXPECT_EQ(PromotionRequests::KeywordBidsBody(submit),
        R"({"planId":"1","planGoodsId":2,"bid":3,"keywords":[{"manual":1,"word":"\"}]}","keywordId":"","bid":1}]})");

    // A numeric id must be plain digits without a leading zero and at most 18446744073709551615,
    // the largest unsigned 64-bit value; one more, a sign, a space or extra text makes the body
    // empty.
    for (const char* bad : { "", "12a", "1 2", "-1", "012", "18446744073709551616", "1,\"x\":1" }) {
        EXPECT_EQ(PromotionRequests::CheckKeywordBody(bad, "w"), "") << bad;
        EXPECT_EQ(PromotionRequests::GoodsKeywordsBody(bad, 300), "") << bad;
    }
    // Plan ids are quoted, yet one holding quotes still builds nothing.
    EXPECT_EQ(PromotionRequests::PlanLimitBody("1\",\"maxCost\":1,\"x\":\"", 5), "");
    // a plan id goes out as a string: any length of digits
    EXPECT_EQ(PromotionRequests::PlanLimitBody("123456789012345678901234", 1),
        R"({"planId":"123456789012345678901234","maxCost":1})");
    // A keyword id with a letter voids the whole bids body.
    KeywordBidsSubmit badKeyword { "1", "2", "3", { { "9x", "w", 1 } } };
    EXPECT_EQ(PromotionRequests::KeywordBidsBody(badKeyword), "");
}

TEST(PromotionRequests, ReadsSuccessErrorsAndTexts)
{
    // the boolean "success" decides when the answer has one, otherwise the word true anywhere
    EXPECT_TRUE(MerchantSucceeded(R"({"success":true,"result":{}})"));
    // success is false here, so the word true inside the error message does not count.
    EXPECT_FALSE(MerchantSucceeded(R"({"success":false,"error_msg":"the name is true"})"));
    EXPECT_TRUE(MerchantSucceeded(R"({"result":true})"));
    // Without a success member only the literal true counts; 1 does not.
    EXPECT_FALSE(MerchantSucceeded(R"({"result":1})"));
    EXPECT_FALSE(MerchantSucceeded(""));

    EXPECT_EQ(PromotionRequests::ErrorText(R"({"error_msg":"\u9650\u989d"})"), "限额");
    EXPECT_EQ(PromotionRequests::ErrorMsgText(R"({"errorMsg":"出价过低"})"), "出价过低");
    EXPECT_EQ(PromotionRequests::ErrorText(R"({"errorMsg":"x"})"), "");
    EXPECT_EQ(PromotionRequests::DecodeJsonText(R"(a\"b\\c\u5973)"), "a\"b\\c女");
    // Thousandths to yuan text: 123456 gives 123.456, 100000 drops its zeros to 100, and a
    // non-number gives an empty string.
    EXPECT_EQ(PromotionRequests::YuanText("123456"), "123.456");
    EXPECT_EQ(PromotionRequests::YuanText("100000"), "100");
    EXPECT_EQ(PromotionRequests::YuanText("x"), "");
}

} // namespace
} // namespace shangque
