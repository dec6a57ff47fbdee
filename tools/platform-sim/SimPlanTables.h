#pragma once
// The promotion plans of the simulated shop as the limit raiser sees them, on the merchant-backend host:
//   POST /venus/api/searchAd/query/realtime/plan   search plans with today's figures
//   POST /venus/api/target/query/realtime/plan     scene plans with today's figures (also the scene list)
//   POST /venus/api/edit/editPlan                  a search plan's limit {"planId":"ID","maxCost":N}
//   POST /venus/api/target/edit/maxCost            a scene plan's limit, same body
// Every route wants a logged-in session (cookie PASS_ID issued by SimMerchant); without one it answers
// error code 40001. Lists answer at most the body's "pageSize" plans. Limit edits are recorded byte for
// byte and change the plan's limit; a refusal switch makes them answer success false with its text.
// Default plans: search 3000000001 (above 2^31), 1001, 1002; scene 5001, 5002.
//
//   SimPlanTables& plans = SimPlanTables::Of(sim);
//   plans.Reset();                          // the default plans, no refusal, no edits
//   plans.SetPlanCount(PlanKindSim::Search, 100);
//   plans.SetSpendJson(PlanKindSim::Scene, 0, "\"n/a\"");   // raw JSON of a plan's spend ("" leaves it out)
//   plans.SetRefusal("余额不足");
//   plans.Edits();                          // {path, body} of every limit edit received
#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace httplib {
struct Request;
}

namespace shangque {

class PlatformSim;

enum class PlanKindSim { Search, Scene };

struct SimPlan {
    std::string id; // digits
    std::string name;
    std::int64_t max_cost = 0;
    std::int64_t impressions = 0;
    std::int64_t clicks = 0;
    std::string spend_json; // raw JSON of the spend value; "" leaves the member out
    std::int64_t turnover = 0;
    int goods = 1;
    int status = 1;
    int orders = 0;
};

struct SimLimitEdit {
    std::string path;
    std::string body;
};

class SimPlanTables {
public:
    static SimPlanTables& Of(PlatformSim& sim);

    SimPlanTables(); // with the default plans, as after Reset()
    void Reset();
    // Replaces the plans of a kind by `count` generated ones (ids 7000001... for search, 8000001... for scene).
    void SetPlanCount(PlanKindSim kind, int count);
    void SetSpendJson(PlanKindSim kind, int index, const std::string& json);
    void SetRefusal(const std::string& text);
    std::vector<SimPlan> Plans(PlanKindSim kind) const;
    std::vector<SimLimitEdit> Edits() const;

    // The handlers' side.
    std::string ListAnswer(PlanKindSim kind, int pageSize) const;
    std::string EditAnswer(PlanKindSim kind, const std::string& path, const std::string& body);

private:
    mutable std::mutex m_mutex;
    std::vector<SimPlan> m_search;
    std::vector<SimPlan> m_scene;
    std::string m_refusal;
    std::vector<SimLimitEdit> m_edits;
};

// True when the request carries a session cookie that the simulated merchant backend issued.
bool SimMerchantSignedIn(PlatformSim& sim, const httplib::Request& request);
// The answer of a merchant route to a request without a valid session.
std::string SimMerchantExpiredAnswer();

void RegisterPlanTableRoutes(PlatformSim& sim);

} // namespace shangque
