// The readings every promotion answer gets: whether it succeeded (its own boolean first) and its error text.
#include "backend/MerchantRequest.h"

#include <gtest/gtest.h>

namespace shangque::test {
namespace {

TEST(MerchantRequest, SuccessIsTheAnswersOwnBooleanWhenItHasOne)
{
    const std::pair<const char*, bool> cases[] = {
        { R"({"success":true,"result":true})", true },
        { R"({"success":false,"error_msg":"余额不足","result":{"autoRenew":true}})", false }, // "true" elsewhere
        { R"({"result":true})", true }, // no boolean: the text test
        { R"({"success":"false","ok":true})", true }, // not a boolean: the text test
        { R"({"success":false})", false },
        { "<html>service unavailable</html>", false },
        { "", false },
    };
    for (const auto& [text, succeeded] : cases)
        EXPECT_EQ(MerchantSucceeded(text), succeeded) << text;
}

TEST(MerchantRequest, ErrorTextAndIds)
{
    EXPECT_EQ(MerchantErrorText(R"({"success":false,"error_msg":"计划不存在","error_code":4000})"), "计划不存在");
    EXPECT_EQ(MerchantErrorText(R"({"success":false,"errorMsg":"x"})"), "");
    EXPECT_EQ(MerchantErrorText(R"({"error_msg":"cut)"), "");
    EXPECT_TRUE(IsDigitId("30000000012345678901"));
    for (const char* bad : { "", "12a", "-1", "1 ", "１２" })
        EXPECT_FALSE(IsDigitId(bad)) << bad;
}

} // namespace
} // namespace shangque::test
