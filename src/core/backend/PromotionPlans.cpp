/*
 * Turns the merchant backend's promotion answers into balances, plan lists and one plan's spend
 * and limit, and sends a daily-limit change. The network calls go through PromotionRequests with
 * the shared session and hand the body to the static Parse methods, so parsing runs without a
 * session. A limit change takes two steps. PreparePlanLimit checks the typed text and builds path
 * and body, adding the old limit and spend when built from loaded figures. SubmitPlanLimit then
 * checks the shop, journals the change, posts it and finishes the journal entry with the outcome.
 */
#include "backend/PromotionPlans.h"

#include "backend/AnswerJson.h"
#include "store/WriteJournal.h"
#include "util/Money.h"
#include "util/Text.h"
#include "web/PlatformRefusal.h"
#include "web/PlatformSession.h"

namespace shangque {

PromotionPlans::PromotionPlans(PlatformSession& session)
    : m_session(session)
{
}

std::string PromotionPlans::YuanLabel(std::int64_t thousandths)
{
    // Example: 12500 thousandths gives 12.5 followed by 元.
    return FormatDecimalUnits(thousandths, kThousandths) + kYuan;
}

BalanceResult PromotionPlans::ParseBalance(std::string_view body)
{
    BalanceResult result;
    if (!MerchantSucceeded(body)) {
        result.message = kBalanceFailedMessage;
        return result;
    }
    // Both balances are plain text cuts, not JSON parsing: cash ends at the next comma, coupon at
    // the next closing brace.
    const auto cash = ParseWholeUnits(TextBetween(body, "\"cashBalance\":", ","));
    const auto coupon = ParseWholeUnits(TextBetween(body, "\"couponBalance\":", "}"));
    if (!cash || !coupon) { // a balance that cannot be read is not shown as 0
        result.message = kBalanceFailedMessage;
        return result;
    }
    result.ok = true;
    // A negative balance from the platform is shown as 0, e.g. -500 becomes 0.
    result.balance.cash = *cash < 0 ? 0 : *cash;
    result.balance.coupon = *coupon < 0 ? 0 : *coupon;
    return result;
}

BalanceResult PromotionPlans::RefreshBalance(std::stop_token stop)
{
    const PromotionAnswer answer = PromotionRequests::Get(m_session, PromotionRequests::kAccountPath, stop);
    // Once an answer arrived, ParseBalance decides from the body alone through MerchantSucceeded.
    if (!answer.arrived) {
        BalanceResult result;
        result.message = std::string(kBalanceFailedMessage) + "：" + answer.failure;
        return result;
    }
    return ParseBalance(answer.body);
}

std::vector<PromotionPlan> PromotionPlans::ParsePlans(PlanKind kind, std::string_view body)
{
    using namespace answer_json;
    std::vector<PromotionPlan> plans;
    // Parsing with exceptions off turns malformed text into a discarded value, so a broken body
    // yields an empty list rather than a throw.
    const Json answer = Json::parse(body.begin(), body.end(), nullptr, false);
    if (!answer.is_object())
        return plans;
    for (const Json* entry : ObjectsWith(answer, "planId")) {
        const auto id = IdMember(*entry, "planId");
        const auto name = TextMember(*entry, "planName");
        if (id && name) // an entry without both is not a plan the list can offer
            plans.push_back({ kind, *id, *name });
    }
    return plans;
}

PlansResult PromotionPlans::ReadPlans(PlanKind kind, std::stop_token stop)
{
    PlansResult result;
    // Search plans come from their own path in pages of 50, scene plans in pages of 60; only the
    // first page is asked for.
    const bool search = kind == PlanKind::Search;
    const PromotionAnswer answer = PromotionRequests::Post(m_session,
        search ? PromotionRequests::kSearchPlansPath : PromotionRequests::kScenePlansPath,
        PromotionRequests::PlanListBody(search ? kSearchPlanPage : kScenePlanPage), stop);
    if (!answer.arrived) {
        result.message = std::string(kPlansFailedMessage) + "：" + answer.failure;
        return result;
    }
    // An arrived answer can still fail by status or by the body's success test; both read as plan
    // failures with the unreadable-answer text.
    if (answer.status >= 400 || !MerchantSucceeded(answer.body)) {
        result.message = std::string(kPlansFailedMessage) + "：" + UnreadableAnswerMessage(answer.status, answer.body);
        return result;
    }
    result.ok = true;
    // ok is true even when the body holds no usable entries, so an empty plan list is a valid
    // result.
    result.plans = ParsePlans(kind, answer.body);
    return result;
}

FiguresResult PromotionPlans::ParseFigures(PlanKind kind, std::string_view body, const std::string& planId)
{
    using namespace answer_json;
    FiguresResult result;
    const bool search = kind == PlanKind::Search;
    const std::string prefix = search ? kSearchErrorPrefix : kSceneErrorPrefix;
    const Json answer = Json::parse(body.begin(), body.end(), nullptr, false);
    // The platform's error_msg is preferred; without one the unreadable text is built with status
    // 200, since LoadPlanFigures already turned away statuses of 400 and up.
    if (!Succeeded(answer)) {
        const std::string reason = PromotionRequests::ErrorText(body);
        result.message = prefix + (reason.empty() ? UnreadableAnswerMessage(200, body) : reason);
        return result;
    }
    if (!HasList(answer)) {
        result.message = prefix + UnreadableAnswerMessage(200, body);
        return result;
    }
    result.ok = true;
    // Each entry on its own: the plan's spend and limit come from its own object or not at all.
    for (const Json* entry : ObjectsWith(answer, "planId")) {
        // Entries with another planId or none are skipped; the id is compared as text.
        if (IdMember(*entry, "planId") != planId)
            continue;
        // Search answers name today's spend totalSpend, scene answers spend; both kinds read the
        // limit from maxCost.
        const auto spend = WholeMember(*entry, search ? "totalSpend" : "spend");
        const auto limit = WholeMember(*entry, "maxCost");
        // A matching entry whose numbers cannot be read fails the whole read instead of showing
        // zeros.
        if (!spend || !limit) {
            result.ok = false;
            result.message = prefix + "计划" + planId + "的消耗或限额读不出来";
            return result;
        }
        result.found = true;
        result.figures = { *spend, *limit };
        result.plan_name = TextMember(*entry, "planName").value_or("");
        // The first matching entry is used; later duplicates are ignored.
        break;
    }
    return result;
}

FiguresResult PromotionPlans::LoadPlanFigures(PlanKind kind, const std::string& planId, std::stop_token stop)
{
    const bool search = kind == PlanKind::Search;
    // Figures come from one page of 100 entries, so a plan further down returns ok with found
    // false.
    const PromotionAnswer answer = PromotionRequests::Post(m_session,
        search ? PromotionRequests::kSearchFiguresPath : PromotionRequests::kSceneFiguresPath,
        PromotionRequests::PlanListBody(kFiguresPage), stop);
    if (!answer.arrived || answer.status >= 400) {
        FiguresResult result;
        result.message = std::string(search ? kSearchErrorPrefix : kSceneErrorPrefix)
            + (answer.arrived ? UnreadableAnswerMessage(answer.status, answer.body) : answer.failure);
        return result;
    }
    return ParseFigures(kind, answer.body, planId);
}

PlanLimitWrite PromotionPlans::PreparePlanLimit(PlanKind kind, const std::string& planId, std::string_view limitText)
{
    PlanLimitWrite write;
    // The plan id is checked before the limit, so an empty selection reports no plan rather than a
    // bad limit.
    if (!IsDigitId(planId)) {
        write.message = kNoPlanMessage;
        return write;
    }
    // The yuan text is read as thousandths, e.g. 12.5 becomes 12500; text that does not parse is
    // refused.
    const auto limit = ParseDecimalUnits(limitText, kThousandths);
    if (!limit) {
        write.message = kBadLimitMessage;
        return write;
    }
    write.ok = true;
    write.plan_id = planId;
    write.new_limit = *limit;
    write.path = kind == PlanKind::Search ? PromotionRequests::kSearchLimitPath : PromotionRequests::kSceneLimitPath;
    write.body = PromotionRequests::PlanLimitBody(planId, *limit);
    return write;
}

PlanLimitWrite PromotionPlans::PreparePlanLimit(const LoadedPlanFigures& loaded, std::string_view limitText)
{
    PlanLimitWrite write = PreparePlanLimit(loaded.kind, loaded.plan_id, limitText);
    // Shop and plan name are copied even when refused, so a refused write still carries them.
    write.shop = loaded.shop;
    write.plan_name = loaded.plan_name;
    if (!write.ok)
        return write;
    write.old_limit = loaded.figures.limit;
    // For example, spend 80000 and a new limit of 50000 set below_spend.
    write.below_spend = write.new_limit < loaded.figures.spend;
    // With an old limit of 15000, a new limit of 200000 counts as unusual: (200000 - 1) / 10 =
    // 19999 is at least 15000.
    write.unusual = UnusualRaise(loaded.figures.limit, write.new_limit);
    return write;
}

std::string PlanLimitWrite::ChangeText() const
{
    // Without a known old limit the text shows ?, e.g. 计划 3001：? → 12.5元.
    return "计划 " + plan_id + (plan_name.empty() ? "" : " " + plan_name) + "："
        + (old_limit ? FormatDecimalUnits(*old_limit, kThousandths) : std::string("?")) + " → "
        + FormatDecimalUnits(new_limit, kThousandths) + PromotionPlans::kYuan;
}

std::vector<std::string> PlanLimitWrite::Questions() const
{
    std::vector<std::string> questions;
    // The below-spend question always comes before the unusual-raise one.
    if (below_spend)
        questions.push_back(PromotionPlans::kBelowSpendQuestion);
    if (unusual)
        questions.push_back("出价异常：限额 " + ChangeText() + "，超过原限额的10倍，确定提交？");
    return questions;
}

WriteResult PromotionPlans::SubmitPlanLimit(const PlanLimitWrite& write, std::stop_token stop)
{
    WriteResult result;
    if (!write.ok) {
        result.message = write.message;
        return result;
    }
    // A write prepared under another login's shop is refused here, before the journal is touched.
    if (write.shop != m_session.MallId()) {
        result.message = kShopChangedMessage;
        return result;
    }
    std::vector<JournalEntry> entries { { 0, {}, write.shop, "修改限额", write.plan_id, write.plan_name, {}, {},
        write.old_limit ? FormatDecimalUnits(*write.old_limit, kThousandths) : std::string(),
        FormatDecimalUnits(write.new_limit, kThousandths), {} } };
    WriteJournal journal;
    // The journal entry is written before the request, so a change that may reach the platform is
    // on record; if it cannot be written nothing is sent.
    if (!journal.Begin(entries)) {
        result.message = WriteJournal::kUnwritablePrefix + journal.Error();
        return result;
    }
    const PromotionAnswer answer = PromotionRequests::Post(m_session, write.path, write.body, stop);
    const WriteVerdict verdict
        = answer.arrived ? JudgeWriteAnswer(answer.status, answer.body) : WriteVerdict { false, answer.failure };
    // The journal is finished whatever the verdict, with its outcome as result text.
    journal.Finish(entries, JournalResultText(verdict.ok, verdict.failure));
    if (!verdict.ok) {
        // A platform refusal is shown as the verdict gives it; a request that never arrived gets
        // the 修改失败 prefix.
        result.message = answer.arrived ? verdict.failure : std::string(kLimitFailedMessage) + "：" + verdict.failure;
        return result;
    }
    result.ok = true;
    result.message = kLimitDoneMessage;
    return result;
}

} // namespace shangque
