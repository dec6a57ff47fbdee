#include "backend/PromotionPlans.h"

#include "extract/RegexMatcher.h"
#include "util/Money.h"
#include "util/Text.h"

namespace shangque {

namespace {

constexpr const char* kSearchPlanPattern
    = R"re(\{"planId":(\d+),"planName":"(.*?)","maxCost":\d+,"imprNum":\d+,"clickNum":\d+,"totalSpend":\d+,"payGmv":\d+,"goodsNum":\d+,"status":\d+\})re";
constexpr const char* kScenePlanPattern = R"re("planId":(\d+),"planGoodsNum":\d+,"planName":"(.*?)")re";
constexpr const char* kSearchFiguresPattern
    = R"re("planId":(\d+),"planName":"(.*?)","maxCost":(\d+),"imprNum":(\d+),"clickNum":(\d+),"totalSpend":(\d+),"payGmv":(\d+),"goodsNum":(\d+),"status":(\d+))re";
constexpr const char* kSceneFiguresPattern
    = R"re("planId":(\d+),"planGoodsNum":(\d+),"planName":"(.*?)","mallId":(\d+),"scenesType":(\d+),"maxCost":(\d+),"adImprNum":(\d+),"adClkNum":(\d+),"spend":(\d+),"payOrderNum":(\d+),"payGmv":(\d+),"status":(\d+))re";

// The platform's reason, or a plain word when it gives none.
std::string Reason(std::string_view body, const char* fallback)
{
    std::string reason = PromotionRequests::ErrorText(body);
    if (reason.empty())
        reason = PromotionRequests::ErrorMsgText(body);
    return reason.empty() ? std::string(fallback) : reason;
}

} // namespace

PromotionPlans::PromotionPlans(PlatformSession& session)
    : m_session(session)
{
}

std::string PromotionPlans::YuanLabel(std::int64_t thousandths)
{
    return FormatDecimalUnits(thousandths, kThousandths) + kYuan;
}

BalanceResult PromotionPlans::ParseBalance(std::string_view body)
{
    BalanceResult result;
    if (!MerchantSucceeded(body)) {
        result.message = kBalanceFailedMessage;
        return result;
    }
    const auto cash = ParseWholeUnits(TextBetween(body, "\"cashBalance\":", ","));
    const auto coupon = ParseWholeUnits(TextBetween(body, "\"couponBalance\":", "}"));
    if (!cash || !coupon) { // a balance that cannot be read is not shown as 0
        result.message = kBalanceFailedMessage;
        return result;
    }
    result.ok = true;
    result.balance.cash = *cash < 0 ? 0 : *cash;
    result.balance.coupon = *coupon < 0 ? 0 : *coupon;
    return result;
}

BalanceResult PromotionPlans::RefreshBalance(std::stop_token stop)
{
    const PromotionAnswer answer = PromotionRequests::Get(m_session, PromotionRequests::kAccountPath, stop);
    if (!answer.arrived) {
        BalanceResult result;
        result.message = std::string(kBalanceFailedMessage) + "：" + answer.failure;
        return result;
    }
    return ParseBalance(answer.body);
}

std::vector<PromotionPlan> PromotionPlans::ParsePlans(PlanKind kind, std::string_view body)
{
    std::vector<PromotionPlan> plans;
    RegexMatcher matcher;
    if (!matcher.Execute(kind == PlanKind::Search ? kSearchPlanPattern : kScenePlanPattern, body))
        return plans;
    for (int i = 1; i <= matcher.MatchCount(); ++i)
        plans.push_back(
            { kind, matcher.SubMatch(i, 1), PromotionRequests::DecodeJsonText(matcher.SubMatchView(i, 2)) });
    return plans;
}

PlansResult PromotionPlans::ReadPlans(PlanKind kind, std::stop_token stop)
{
    PlansResult result;
    const bool search = kind == PlanKind::Search;
    const PromotionAnswer answer = PromotionRequests::Post(m_session,
        search ? PromotionRequests::kSearchPlansPath : PromotionRequests::kScenePlansPath,
        PromotionRequests::PlanListBody(search ? kSearchPlanPage : kScenePlanPage), stop);
    if (!answer.arrived) {
        result.message = std::string(kPlansFailedMessage) + "：" + answer.failure;
        return result;
    }
    if (!MerchantSucceeded(answer.body)) {
        result.message = std::string(kPlansFailedMessage) + "：" + Reason(answer.body, "");
        return result;
    }
    result.ok = true;
    result.plans = ParsePlans(kind, answer.body);
    return result;
}

FiguresResult PromotionPlans::ParseFigures(PlanKind kind, std::string_view body, const std::string& planId)
{
    FiguresResult result;
    const bool search = kind == PlanKind::Search;
    if (!MerchantSucceeded(body)) {
        result.message
            = std::string(search ? kSearchErrorPrefix : kSceneErrorPrefix) + PromotionRequests::ErrorText(body);
        return result;
    }
    result.ok = true;
    RegexMatcher matcher;
    if (!matcher.Execute(search ? kSearchFiguresPattern : kSceneFiguresPattern, body))
        return result;
    const int spendGroup = search ? 6 : 9;
    const int limitGroup = search ? 3 : 6;
    for (int i = 1; i <= matcher.MatchCount(); ++i) {
        if (matcher.SubMatchView(i, 1) != planId)
            continue;
        const auto spend = ParseWholeUnits(matcher.SubMatchView(i, spendGroup));
        const auto limit = ParseWholeUnits(matcher.SubMatchView(i, limitGroup));
        if (!spend || !limit)
            continue;
        result.found = true;
        result.figures = { *spend, *limit };
        break;
    }
    return result;
}

FiguresResult PromotionPlans::LoadPlanFigures(PlanKind kind, const std::string& planId, std::stop_token stop)
{
    const bool search = kind == PlanKind::Search;
    const PromotionAnswer answer = PromotionRequests::Post(m_session,
        search ? PromotionRequests::kSearchFiguresPath : PromotionRequests::kSceneFiguresPath,
        PromotionRequests::PlanListBody(kFiguresPage), stop);
    if (!answer.arrived) {
        FiguresResult result;
        result.message = std::string(search ? kSearchErrorPrefix : kSceneErrorPrefix) + answer.failure;
        return result;
    }
    return ParseFigures(kind, answer.body, planId);
}

PlanLimitWrite PromotionPlans::PreparePlanLimit(PlanKind kind, const std::string& planId, std::string_view limitText)
{
    PlanLimitWrite write;
    if (!IsDigitId(planId)) {
        write.message = kNoPlanMessage;
        return write;
    }
    const auto limit = ParseDecimalUnits(limitText, kThousandths);
    if (!limit) {
        write.message = kBadLimitMessage;
        return write;
    }
    write.ok = true;
    write.path = kind == PlanKind::Search ? PromotionRequests::kSearchLimitPath : PromotionRequests::kSceneLimitPath;
    write.body = PromotionRequests::PlanLimitBody(planId, *limit);
    return write;
}

WriteResult PromotionPlans::SubmitPlanLimit(const PlanLimitWrite& write, std::stop_token stop)
{
    WriteResult result;
    if (!write.ok) {
        result.message = write.message;
        return result;
    }
    const PromotionAnswer answer = PromotionRequests::Post(m_session, write.path, write.body, stop);
    if (!answer.arrived) {
        result.message = std::string(kLimitFailedMessage) + "：" + answer.failure;
        return result;
    }
    if (!MerchantSucceeded(answer.body)) {
        result.message = Reason(answer.body, kLimitFailedMessage);
        return result;
    }
    result.ok = true;
    result.message = kLimitDoneMessage;
    return result;
}

} // namespace shangque
