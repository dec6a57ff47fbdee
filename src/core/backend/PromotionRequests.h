#pragma once
// The request plumbing shared by the promotion tools (plans, goods, keywords, limits): one POST or GET to
// the merchant backend with the session's cookie text, the JSON bodies of every promotion endpoint, and
// the readers of the answers' common parts (error texts, ids, amounts). The success test, the digit-id
// test and the JSON header line are those of every merchant request (MerchantRequest.h).
//
// Bodies are built with the JSON writer in the platform's member order and types, so an ordinary word
// gives exactly the bytes the platform expects and a word holding `"` or `\` is escaped, never pasted:
//
//   std::string body = PromotionRequests::PlanLimitBody("2147483650", 150000);
//   // {"planId":"2147483650","maxCost":150000}
//   PromotionAnswer answer = PromotionRequests::Post(session, "/venus/api/edit/editPlan", body, stop);
//   if (!answer.arrived) ShowMessage(answer.failure);
//   else if (MerchantSucceeded(answer.body)) ...
//
// Ids handed out by the platform stay digit text from the answer to the next request. Where a body
// carries an id as a JSON number it must be a number the writer can hold exactly (IsNumberId).
#include "backend/PlanKind.h"

#include "backend/MerchantRequest.h"

#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace shangque {

class PlatformSession;

// One answer of the merchant backend, or why none arrived.
struct PromotionAnswer {
    bool arrived = false; // a non-empty answer came back (any status)
    int status = 0; // its HTTP status
    std::string body;
    std::string failure; // when not arrived: what to tell the merchant
};

// One row of a keyword bid submit, in list order.
struct KeywordBidEntry {
    std::string keyword_id; // "" for a word added here and not reloaded yet: goes out as manual 1
    std::string word;
    std::int64_t bid = 0; // thousandths of a yuan
};

// Everything a keyword bid submit sends: the goods item the keyword list was loaded for, and the list.
struct KeywordBidsSubmit {
    std::string plan_id;
    std::string plan_goods_id;
    std::string goods_bid; // the goods-level bid as the platform gave it (digits), passed on unchanged
    std::vector<KeywordBidEntry> keywords;
};

// True when a typed amount is more than 10 times the old one (both in wire units, the old one above 0):
// a bid or limit the merchant is asked about again before it is sent.
bool UnusualRaise(std::int64_t old, std::int64_t typed);

class PromotionRequests {
public:
    static constexpr const char* kNoHostMessage = "未设置拼多多商家后台的地址";
    static constexpr const char* kNoAnswerMessage = "连接拼多多商家后台失败，请检查网络后重试";

    // Paths of the promotion endpoints.
    static constexpr const char* kAccountPath = "/venus/api/query/accountInfo";
    static constexpr const char* kSearchPlansPath = "/venus/api/query/adPlanList";
    static constexpr const char* kScenePlansPath = "/venus/api/target/query/realtime/plan";
    static constexpr const char* kSearchFiguresPath = "/venus/api/searchAd/query/realtime/plan";
    static constexpr const char* kSceneFiguresPath = "/venus/api/target/query/realtime/plan";
    static constexpr const char* kSearchLimitPath = "/venus/api/edit/editPlan";
    static constexpr const char* kSceneLimitPath = "/venus/api/target/edit/maxCost";
    static constexpr const char* kPlanGoodsPath = "/venus/api/searchAd/query/realtime/planDetail";
    static constexpr const char* kRecommendedWordsPath = "/venus/api/query/keywords";
    static constexpr const char* kGoodsKeywordsPath = "/venus/api/query/goodsKeywords";
    static constexpr const char* kKeywordBidsPath = "/venus/api/edit/editPlanGoods";
    static constexpr const char* kCheckKeywordPath = "/venus/api/query/checkKeyword";

    // POST `body` (JSON) or GET to the merchant host with the session's cookie text; the renewed cookie
    // text goes back into the session unless a newer login replaced it meanwhile. timeoutSeconds 0: the
    // request routine's default.
    static PromotionAnswer Post(PlatformSession& session, const std::string& path, const std::string& body,
        std::stop_token stop = {}, int timeoutSeconds = 0);
    static PromotionAnswer Get(PlatformSession& session, const std::string& path, std::stop_token stop = {});

    // The text between `"error_msg":"` and the next `"`, unescaped; "" when missing.
    static std::string ErrorText(std::string_view body);
    // The same for `"errorMsg":"`.
    static std::string ErrorMsgText(std::string_view body);

    // Digit text without leading zero that a JSON number holds exactly (up to 2^64 - 1).
    static bool IsNumberId(std::string_view text);
    // The content of a JSON string as captured between its quotes, decoded ("a\"b" -> a"b, \u escapes).
    // Text that is not valid string content comes back with only its \u escapes decoded.
    static std::string DecodeJsonText(std::string_view captured);
    // A wire amount (digits, thousandths of a yuan) as yuan text in shortest form; "" for bad digits.
    static std::string YuanText(std::string_view thousandths);

    // Bodies, in the member order and types the platform expects. Ids must pass IsNumberId where they go
    // out as numbers (callers check first; a bad one gives "").
    static std::string PlanListBody(int pageSize); // search 50, scene 60
    static std::string PlanLimitBody(const std::string& planId, std::int64_t limit); // planId as a string
    static std::string PlanDetailBody(const std::string& planId);
    static std::string RecommendedWordsBody(const std::string& goodsId, const std::string& name);
    static std::string GoodsKeywordsBody(const std::string& planGoodsId, int pageSize);
    static std::string CheckKeywordBody(const std::string& goodsId, const std::string& word);
    static std::string KeywordBidsBody(const KeywordBidsSubmit& submit);
};

} // namespace shangque
