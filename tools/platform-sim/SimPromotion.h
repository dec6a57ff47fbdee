#pragma once
// The paid-promotion side of the simulator's merchant backend (all need a merchant session, PASS_ID,
// and answer error code 40001 without one):
//   GET  /venus/api/query/accountInfo                 cash and coupon balance (thousandths of a yuan)
//   POST /venus/api/query/adPlanList                  the search plans of SimPlanTables, first pageSize
//   POST /venus/api/searchAd/query/realtime/planDetail  the goods of a search plan
//   POST /venus/api/query/goodsKeywords               the keywords of a plan goods item, first pageSize
//   POST /venus/api/edit/editPlanGoods                replaces a plan goods item's whole keyword set
//   POST /venus/api/query/checkKeyword                may a word be added: words with "违规" are refused
//                                                     (pass 0), words with "故障" get "success":false
// The plans themselves, their figures and limit edits are SimPlanTables' (SimPlanTables.h). Fixed goods
// (SimPromotion::Reset restores them): plan 1001 has goods 880001 (four keywords) and 880002 (two);
// plan 1002 has no goods;
// kBigPlanId has goods 880003 with exactly 300 keywords; the other plans have none. Keyword submits are
// recorded with their path and body; SetRefuseWrites makes them answer a refusal. A submit holding a
// keyword id of another goods item, or a bid under 0.1 yuan, is refused as the platform does.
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

namespace sim_promotion {
inline constexpr const char* kBigPlanId = "3000000001"; // above 2^31: a search plan of SimPlanTables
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

    // The handlers' side.
    std::vector<SimPlanGoods> Goods(const std::string& planId) const;
    void RecordWrite(const std::string& path, const std::string& body);
    // Replaces the set; "" when done, else the refusal text.
    std::string ReplaceKeywords(
        const std::string& planId, const std::string& planGoodsId, std::vector<SimPromotedKeyword> keywords);
    std::string NewKeywordId();

private:
    SimPromotion() { Reset(); }
    friend struct SimPromotionFactory;

    mutable std::mutex m_mutex;
    std::map<std::string, std::vector<SimPlanGoods>> m_goods; // by plan id
    long long m_cash = 0;
    long long m_coupon = 0;
    bool m_refuse = false;
    long long m_nextId = 0;
    std::vector<std::pair<std::string, std::string>> m_writes;
};

void RegisterPromotionRoutes(PlatformSim& sim);

} // namespace shangque
