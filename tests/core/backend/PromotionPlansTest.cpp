// Balance, plan lists, figures and the limit change against the simulator.
#include "PromotionFixture.h"

#include "backend/PromotionPlans.h"

namespace shangque::test {
namespace {

using Plans = PromotionPlans;

TEST_F(PromotionTest, BalanceShowsExactYuanAndNeverBelowZero)
{
    Plans plans(session);
    BalanceResult balance = plans.RefreshBalance();
    ASSERT_TRUE(balance.ok) << balance.message;
    // Amounts are thousandths of a yuan shown with up to three decimals and trailing zeros
    // dropped; a zero coupon shows as 0元.
    EXPECT_EQ(Plans::YuanLabel(balance.balance.cash), "1234.567元");
    EXPECT_EQ(Plans::YuanLabel(balance.balance.coupon), "0元");

    // an answer that does not arrive, or arrives without "true", is a failure and no 0
    sim().SetFault("/venus/api/query/accountInfo", Fault(SimFaultKind::Http500));
    balance = plans.RefreshBalance();
    EXPECT_FALSE(balance.ok);
    // rfind(..., 0) == 0 checks the message starts with the failure text, whatever detail follows.
    EXPECT_EQ(balance.message.rfind(Plans::kBalanceFailedMessage, 0), 0u);

    // Only the first answer reads; success false, a non-number and missing members all fail
    // instead of giving a zero balance.
    const std::pair<const char*, bool> answers[] = {
        { R"({"success":true,"result":{"cashBalance":100000,"couponBalance":2500}})", true },
        { R"({"success":false,"result":{"cashBalance":100000,"couponBalance":2500}})", false },
        { R"({"success":true,"result":{"cashBalance":"abc","couponBalance":2500}})", false },
        { R"({"success":true,"result":{}})", false },
    };
    for (const auto& [body, ok] : answers)
        EXPECT_EQ(Plans::ParseBalance(body).ok, ok) << body;
}

TEST_F(PromotionTest, ReadsBothPlanListsWithIdsOfAnyLength)
{
    Plans plans(session);
    const PlansResult search = plans.ReadPlans(PlanKind::Search);
    ASSERT_TRUE(search.ok) << search.message;
    ASSERT_EQ(search.plans.size(), 3u);
    // The first search plan's id is kBigPlanId, 3000000001 in the bodies below, beyond 32 bits,
    // and is compared as text.
    EXPECT_EQ(search.plans[0].id, sim_promotion::kBigPlanId);
    EXPECT_EQ(search.plans[0].name, "夏季连衣裙-搜索");
    EXPECT_EQ(search.plans[1].id, "1001");
    const PlansResult scene = plans.ReadPlans(PlanKind::Scene);
    ASSERT_EQ(scene.plans.size(), 2u);
    EXPECT_EQ(scene.plans[1].id, "5002");
    EXPECT_EQ(scene.plans[1].name, "场景-类目页");

    const auto posts = sim().RequestsTo(PromotionRequests::kSearchPlansPath);
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].body, R"({"pageNumber":1,"pageSize":50})");
    EXPECT_EQ(posts[0].Header("Content-Type"), "application/json; charset=UTF-8");

    // With 70 plans only one page of 50 is read; no second page is requested.
    planTables().SetPlanCount(PlanKindSim::Search, 70); // only the first page of 50 is listed
    EXPECT_EQ(plans.ReadPlans(PlanKind::Search).plans.size(), 50u);

    sim().SetFault(PromotionRequests::kScenePlansPath, Fault(SimFaultKind::Reset));
    // A connection reset gives not ok with no plans, rather than an empty list taken for success.
    const PlansResult failed = plans.ReadPlans(PlanKind::Scene);
    EXPECT_FALSE(failed.ok);
    EXPECT_TRUE(failed.plans.empty());
    sim().ClearFaults();
    session.StoreCookieText("PASS_ID=stale"); // logged out: the platform's reason, not an empty list
    const PlansResult refused = plans.ReadPlans(PlanKind::Search);
    EXPECT_FALSE(refused.ok);
    EXPECT_NE(refused.message.find("会话已过期"), std::string::npos);
}

TEST_F(PromotionTest, FiguresOfTheSelectedPlanOfEachKind)
{
    Plans plans(session);
    // Figures stay in thousandths: 123456 spent against a 200000 limit.
    FiguresResult figures = plans.LoadPlanFigures(PlanKind::Search, sim_promotion::kBigPlanId);
    ASSERT_TRUE(figures.ok);
    ASSERT_TRUE(figures.found);
    EXPECT_EQ(figures.figures.spend, 123456);
    EXPECT_EQ(figures.figures.limit, 200000);
    figures = plans.LoadPlanFigures(PlanKind::Scene, "5002");
    ASSERT_TRUE(figures.found);
    EXPECT_EQ(figures.figures.spend, 150500);
    EXPECT_EQ(figures.figures.limit, 120000);
    // a plan not among the entries: read, but nothing to show
    figures = plans.LoadPlanFigures(PlanKind::Scene, "1001");
    EXPECT_TRUE(figures.ok);
    EXPECT_FALSE(figures.found);

    session.StoreCookieText("PASS_ID=stale");
    figures = plans.LoadPlanFigures(PlanKind::Search, "1001");
    EXPECT_FALSE(figures.ok);
    // The message puts the kind, 搜索 for search, before the platform's reason.
    EXPECT_EQ(figures.message, "搜索错误：会话已过期");
}

TEST_F(PromotionTest, LimitGoesOutExactlyAsTypedOrNotAtAll)
{
    // Typed yuan become thousandths: 12.5 gives 12500, 1.005 gives 1005, and surrounding spaces
    // are trimmed so 0.001 gives 1.
    const std::pair<const char*, const char*> accepted[] = {
        { "150", "150000" },
        { "12.5", "12500" },
        { "32.3", "32300" },
        { "2.01", "2010" },
        { "1.005", "1005" },
        { " 0.001 ", "1" },
        { "0", "0" },
    };
    for (const auto& [typed, sent] : accepted) {
        const PlanLimitWrite write = Plans::PreparePlanLimit(PlanKind::Search, sim_promotion::kBigPlanId, typed);
        ASSERT_TRUE(write.ok) << typed;
        EXPECT_EQ(write.path, "/venus/api/edit/editPlan");
        // The plan id is quoted in the body and the limit is not.
        EXPECT_EQ(write.body, std::string(R"({"planId":"3000000001","maxCost":)") + sent + "}");
    }
    // Refused: empty or blank text, letters, a minus sign, a fourth decimal, an exponent, a comma
    // and full-width digits.
    for (const char* typed : { "", " ", "abc", "-5", "1.0005", "1e3", "1,5", "１２" }) {
        const PlanLimitWrite write = Plans::PreparePlanLimit(PlanKind::Search, "1001", typed);
        EXPECT_FALSE(write.ok) << typed;
        EXPECT_EQ(write.message, Plans::kBadLimitMessage);
    }
    // An empty plan id is checked before the amount and reported with its own message.
    EXPECT_EQ(Plans::PreparePlanLimit(PlanKind::Scene, "", "10").message, Plans::kNoPlanMessage);

    // the scene page's write changes the scene plan through the scene path
    Plans plans(session);
    // Scene writes go to /venus/api/target/edit/maxCost, search writes to
    // /venus/api/edit/editPlan.
    const WriteResult done = plans.SubmitPlanLimit(Plans::PreparePlanLimit(PlanKind::Scene, "5001", "12.5"));
    EXPECT_TRUE(done.ok);
    EXPECT_EQ(done.message, "修改成功");
    EXPECT_EQ(MaxCost(PlanKindSim::Scene, "5001"), 12500);
    // Search plan 1001 keeps its 150000, so the scene write touched only the scene table.
    EXPECT_EQ(MaxCost(PlanKindSim::Search, "1001"), 150000);
    ASSERT_EQ(planTables().Edits().size(), 1u);
    EXPECT_EQ(planTables().Edits()[0].path, "/venus/api/target/edit/maxCost");
    EXPECT_EQ(planTables().Edits()[0].body, R"({"planId":"5001","maxCost":12500})");

    // The simulator's refusal text reaches the result unchanged.
    planTables().SetRefusal("限额不能低于今日已消耗");
    const WriteResult refused = plans.SubmitPlanLimit(Plans::PreparePlanLimit(PlanKind::Search, "1001", "10"));
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.message, "限额不能低于今日已消耗");
    planTables().SetRefusal("");
    // The fault is set on /venus/api/edit, with which the search path begins.
    sim().SetFault("/venus/api/edit", Fault(SimFaultKind::Reset));
    EXPECT_FALSE(plans.SubmitPlanLimit(Plans::PreparePlanLimit(PlanKind::Search, "1001", "10")).ok);
}

} // namespace
} // namespace shangque::test
