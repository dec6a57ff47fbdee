#pragma once
// The upper half of the tab "直通车管理": the promotion account's balances, the shop's search and scene
// plans, the selected plan's spend today and daily limit, and the limit change. Every call blocks on
// its request, so the page runs them as jobs; the CLI calls them directly.
//
//   PromotionPlans plans(session);
//   BalanceResult balance = plans.RefreshBalance(stop);          // cash and coupon, thousandths of a yuan
//   PlansResult search = plans.ReadPlans(PlanKind::Search, stop);
//   FiguresResult figures = plans.LoadPlanFigures(PlanKind::Search, search.plans[0].id, stop);
//   PlanLimitWrite write = PromotionPlans::PreparePlanLimit(PlanKind::Scene, "3001", "12.5");
//   if (!write.ok) ShowMessage(write.message);                    // nothing was sent
//   else WriteResult result = plans.SubmitPlanLimit(write, stop); // body {"planId":"3001","maxCost":12500}
//
// A failure is never a result: an answer that did not arrive or says it failed gives ok = false with the
// message to show, and no figures, plans or balances.
#include "backend/PromotionRequests.h"

#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace shangque {

class PlatformSession;

struct AccountBalance {
    std::int64_t cash = 0; // thousandths of a yuan, never below 0
    std::int64_t coupon = 0;
};

struct BalanceResult {
    bool ok = false;
    AccountBalance balance;
    std::string message; // why it failed
};

struct PromotionPlan {
    PlanKind kind = PlanKind::Search;
    std::string id; // digit text of any length
    std::string name;
};

struct PlansResult {
    bool ok = false;
    std::vector<PromotionPlan> plans; // in the platform's order
    std::string message;
};

struct PlanFigures {
    std::int64_t spend = 0; // spend today, thousandths of a yuan
    std::int64_t limit = 0; // daily limit ("maxCost")
};

struct FiguresResult {
    bool ok = false; // the list was read
    bool found = false; // the plan was among its entries (otherwise the page shows no figures)
    PlanFigures figures;
    std::string plan_name;
    std::string message;
};

// One plan's figures as loaded: what a limit change is prepared from. The page holds the current one and
// forgets it when another plan or kind is chosen.
struct LoadedPlanFigures {
    PlanKind kind = PlanKind::Search;
    std::string shop; // the session's mall id at the load
    std::string plan_id;
    std::string plan_name;
    PlanFigures figures;
};

// A write checked and built, ready to send (or to print with --dry-run).
struct PlanLimitWrite {
    bool ok = false;
    std::string message; // why it is refused
    std::string path;
    std::string body;
    // What it changes, for the questions and the journal.
    std::string shop;
    std::string plan_id;
    std::string plan_name;
    std::optional<std::int64_t> old_limit; // thousandths; none when prepared without figures
    std::int64_t new_limit = 0;
    bool below_spend = false; // the new limit is below today's spend: the plan stops at once
    bool unusual = false; // more than 10 times the old limit

    // "计划 1001 T恤推广：150 → 200"
    std::string ChangeText() const;
    // The questions to ask before sending, in order ("限额低于今日消耗…", "出价异常：…"); none when empty.
    std::vector<std::string> Questions() const;
};

struct WriteResult {
    bool ok = false;
    std::string message; // "修改成功" or the platform's refusal
};

class PromotionPlans {
public:
    static constexpr int kSearchPlanPage = 50;
    static constexpr int kScenePlanPage = 60;
    static constexpr int kFiguresPage = 100;

    static constexpr const char* kNotLoggedInMessage = "请先登录拼多多账户";
    static constexpr const char* kBalanceFailedMessage = "余额读取失败";
    static constexpr const char* kPlansFailedMessage = "计划读取失败";
    static constexpr const char* kSearchErrorPrefix = "搜索错误：";
    static constexpr const char* kSceneErrorPrefix = "场景错误：";
    static constexpr const char* kBadLimitMessage = "请填写正确的限额";
    static constexpr const char* kNoPlanMessage = "请先选中一个推广计划";
    static constexpr const char* kLimitDoneMessage = "修改成功";
    static constexpr const char* kLimitFailedMessage = "修改失败";
    static constexpr const char* kYuan = "元";
    static constexpr const char* kBelowSpendQuestion = "限额低于今日消耗，计划将立即暂停，确定？";
    static constexpr const char* kNotInListMessage = "该计划不在今日实时数据的前100个计划中，读不到消耗和限额";
    static constexpr const char* kShopChangedMessage = "登录的店铺已变更，未提交";

    explicit PromotionPlans(PlatformSession& session);

    BalanceResult RefreshBalance(std::stop_token stop = {});
    PlansResult ReadPlans(PlanKind kind, std::stop_token stop = {});
    FiguresResult LoadPlanFigures(PlanKind kind, const std::string& planId, std::stop_token stop = {});
    // Checks the typed limit (yuan, at most three decimals) and the plan id; builds the body.
    static PlanLimitWrite PreparePlanLimit(PlanKind kind, const std::string& planId, std::string_view limitText);
    // The same from a plan's loaded figures: the write knows the old limit and today's spend.
    static PlanLimitWrite PreparePlanLimit(const LoadedPlanFigures& loaded, std::string_view limitText);
    // Journals the change, then sends it; nothing is sent when the journal cannot be written or the session's
    // shop is not the one the write was prepared for.
    WriteResult SubmitPlanLimit(const PlanLimitWrite& write, std::stop_token stop = {});

    // Readers of the answers (also fuzzed).
    static BalanceResult ParseBalance(std::string_view body);
    static std::vector<PromotionPlan> ParsePlans(PlanKind kind, std::string_view body);
    static FiguresResult ParseFigures(PlanKind kind, std::string_view body, const std::string& planId);

    // An amount as the labels show it: shortest yuan text followed by "元".
    static std::string YuanLabel(std::int64_t thousandths);

private:
    PlatformSession& m_session;
};

} // namespace shangque
