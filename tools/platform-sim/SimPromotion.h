#pragma once
// The paid-promotion side of the simulator's merchant backend (all need a merchant session, PASS_ID,
// and answer error code 40001 without one):
//   GET  /venus/api/query/accountInfo                 cash and coupon balance (thousandths of a yuan)
//   POST /venus/api/query/adPlanList                  search plans, first pageSize
//   POST /venus/api/searchAd/query/realtime/plan      search plans with today's figures
//   POST /venus/api/target/query/realtime/plan        scene plans with today's figures
//   POST /venus/api/edit/editPlan                     a search plan's limit {"planId":"…","maxCost":…}
//   POST /venus/api/target/edit/maxCost               a scene plan's limit
//   POST /venus/api/searchAd/query/realtime/planDetail  the goods of a search plan
//   POST /venus/api/query/goodsKeywords               the keywords of a plan goods item, first pageSize
//   POST /venus/api/edit/editPlanGoods                replaces a plan goods item's whole keyword set
//   POST /venus/api/query/checkKeyword                may a word be added: words with "违规" are refused
//                                                     (pass 0), words with "故障" get "success":false
// Fixed data (SimPromotion::Reset restores it): search plans 1001 "日常推广" (goods 880001 with four
// keywords, 880002 with two), kBigPlanId "大促计划" (goods 880003 with exactly 300 keywords) and 1003
// "新品计划" (no goods); scene plans 3001 and kBigScenePlanId. Every write is recorded with its path and
// body; SetRefuseWrites makes every write answer a refusal.
//
//   SimPromotion& promotion = SimPromotion::Of(sim);
//   promotion.SetRefuseWrites(true);
//   auto writes = promotion.Writes();                  // {path, body} in order
//   auto words = promotion.Keywords("5001");           // the set of plan goods item 5001 now
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace shangque {

class PlatformSim;

struct SimPromotedKeyword {
    std::string id;
    std::string word;
    long long heat = 0;
    long long bid = 0; // thousandths of a yuan
};

struct SimPlanGoods {
    std::string plan_goods_id;
    std::string goods_id;
    std::string name;
    long long bid = 0;
    long long impressions = 0;
    long long clicks = 0;
    long long spend = 0;
    long long turnover = 0;
    std::vector<SimPromotedKeyword> keywords;
};

struct SimPlan {
    bool scene = false;
    std::string id;
    std::string name;
    long long max_cost = 0;
    long long spend = 0;
    std::vector<SimPlanGoods> goods;
};

namespace sim_promotion {
inline constexpr const char* kBigPlanId = "2147483650"; // above 2^31
inline constexpr const char* kBigScenePlanId = "4294967301"; // above 2^32
inline constexpr const char* kFullGoodsId = "880003"; // exactly 300 keywords
inline constexpr const char* kFullPlanGoodsId = "5003";
} // namespace sim_promotion

class SimPromotion {
public:
    static SimPromotion& Of(PlatformSim& sim);

    void Reset();
    void SetRefuseWrites(bool refuse);
    bool RefuseWrites() const;
    void SetBalance(long long cash, long long coupon);
    std::pair<long long, long long> Balance() const;

    std::vector<std::pair<std::string, std::string>> Writes() const;
    void ClearWrites();
    std::vector<SimPromotedKeyword> Keywords(const std::string& planGoodsId) const;
    long long MaxCost(const std::string& planId) const;
    // Adds search plans "计划N" until there are `count` (a shop with many plans).
    void AddSearchPlans(int count);

    // The handlers' side.
    std::vector<SimPlan> Plans() const;
    void RecordWrite(const std::string& path, const std::string& body);
    bool SetMaxCost(bool scene, const std::string& planId, long long maxCost);
    // Replaces the set; "" when done, else the refusal text.
    std::string ReplaceKeywords(
        const std::string& planId, const std::string& planGoodsId, std::vector<SimPromotedKeyword> keywords);
    std::string NewKeywordId();

private:
    SimPromotion() { Reset(); }
    friend struct SimPromotionFactory;

    mutable std::mutex m_mutex;
    std::vector<SimPlan> m_plans;
    long long m_cash = 0;
    long long m_coupon = 0;
    bool m_refuse = false;
    long long m_nextId = 0;
    std::vector<std::pair<std::string, std::string>> m_writes;
};

void RegisterPromotionRoutes(PlatformSim& sim);

} // namespace shangque
