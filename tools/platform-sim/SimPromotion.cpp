/*
 * Serves the paid-promotion routes of the simulated merchant backend from one SimPromotion per
 * simulator: the goods of each plan, their keyword sets, the account balance, a refusal switch and
 * a log of keyword submits. Each route goes through one wrapper that checks the merchant session
 * and parses the body leniently, so a malformed body reaches the handler as a non-object. The plan
 * list reads its plans from SimPlanTables, while plan goods and keywords live here. Reset sets the
 * fixed goods that the handlers and Keywords() then read and ReplaceKeywords changes.
 */
#include "SimPromotion.h"
#include "SimCookies.h"

#include "PlatformSim.h"
#include "SimMerchant.h"
#include "SimPlanTables.h"
#include "SimRoutes.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <memory>

namespace shangque {

namespace {

using Json = nlohmann::ordered_json;

// ReplaceKeywords refuses any bid below this. The fixed keywords all bid at least 150, and the 300
// generated ones bid 101 to 400.
constexpr long long kMinimumBid = 100; // 0.1 yuan

// Keys are simulator addresses. Of() adds an entry at first use, and this file never removes one.
std::mutex g_registryMutex;
std::map<PlatformSim*, std::unique_ptr<SimPromotion>> g_registry;

// Names and words leave as \u escapes, as the platform writes them.
std::string Dump(const Json& value)
{
    return value.dump(-1, ' ', true, Json::error_handler_t::replace);
}

// Every answer of these routes goes through here, so all of them share the same content type and
// escaping.
void AnswerJson(httplib::Response& response, const Json& value)
{
    response.set_content(Dump(value), "application/json;charset=UTF-8");
}

// Ids are stored as digit strings but sent as unsigned JSON numbers, so "3000000001" leaves as
// 3000000001 and is not cut to 32 bits.
Json Number(const std::string& digits)
{
    // If the text is not a number or does not fit, stoull throws and the value becomes 0. The
    // empty string, for example, gives 0.
    try {
        return Json(std::stoull(digits));
    } catch (...) {
        return Json(0);
    }
}

// Picture URLs point back at whichever host the client used to reach the simulator. Without a Host
// header they point at 127.0.0.1.
std::string BaseOf(const httplib::Request& request)
{
    const std::string host = request.get_header_value("Host");
    return "http://" + (host.empty() ? std::string("127.0.0.1") : host);
}

// A request without a known session gets the platform's logged-out answer.
bool Authorised(PlatformSim& sim, const httplib::Request& request, httplib::Response& response)
{
    // The session id is the value of SimMerchant's session cookie. A request with a missing or
    // unknown id falls through to the logged-out answer.
    if (SimMerchant::Of(sim).KnowsSession(SimCookieValue(request, SimMerchant::kSessionCookie)))
        return true;
    // The error is written both in snake_case and in camelCase fields, so a client that reads
    // either spelling sees code 40001.
    AnswerJson(response,
        Json { { "success", false }, { "error_code", 40001 }, { "error_msg", "会话已过期" }, { "errorCode", 40001 },
            { "errorMsg", "会话已过期" } });
    return false;
}

// Only an integer pageSize counts. The string "10" or 10.5 gives the fallback instead. The value
// is clamped to 0..1000, so 5000 becomes 1000 and -3 becomes 0, which yields an empty list.
int PageSizeOf(const Json& body, int fallback)
{
    if (body.is_object() && body.contains("pageSize") && body["pageSize"].is_number_integer())
        return std::clamp(body["pageSize"].get<int>(), 0, 1000);
    return fallback;
}

// This is the success envelope, with errorCode 1000000 and the payload under "result".
Json Ok(Json result)
{
    return Json { { "success", true }, { "errorCode", 1000000 }, { "result", std::move(result) } };
}

SimPlanGoods MakeGoods(const std::string& planGoodsId, const std::string& goodsId, const std::string& name, long long bid,
    long long impressions, long long clicks, long long spend, long long turnover)
{
    SimPlanGoods goods;
    goods.plan_goods_id = planGoodsId;
    goods.goods_id = goodsId;
    goods.name = name;
    goods.bid = bid;
    goods.impressions = impressions;
    goods.clicks = clicks;
    goods.spend = spend;
    goods.turnover = turnover;
    return goods;
}

} // namespace

// The constructor of SimPromotion is private. This friend is the only code here that creates one,
// and it hands the object straight to the registry's unique_ptr.
struct SimPromotionFactory {
    static std::unique_ptr<SimPromotion> Make() { return std::unique_ptr<SimPromotion>(new SimPromotion()); }
};

// The lock makes sure two first calls for the same simulator create only one state. The returned
// reference stays valid while the registry entry lives.
SimPromotion& SimPromotion::Of(PlatformSim& sim)
{
    std::lock_guard lock(g_registryMutex);
    auto& slot = g_registry[&sim];
    if (!slot)
        slot = SimPromotionFactory::Make();
    return *slot;
}

// Everything is reset under one lock, so a handler never sees half-restored state.
void SimPromotion::Reset()
{
    std::lock_guard lock(m_mutex);
    m_cash = 1234567;
    m_coupon = -500;
    m_refuse = false;
    // Generated keyword ids start at 40000000001. That keeps them apart from the fixed ids
    // 300000000xx and 310000000xx.
    m_nextId = 40000000000LL;
    m_writes.clear();
    m_goods.clear();

    // In this file the keyword initialisers run {id, word, heat, bid}. For example, "女鞋" has heat
    // 8800 and bid 350.
    SimPlanGoods shoes = MakeGoods("5001", "880001", "夏季新款 女鞋 平底 单鞋 女鞋", 200, 1520, 38, 45600, 239000);
    shoes.keywords = { { "30000000001", "女鞋", 8800, 350 }, { "30000000002", "连衣裙", 5200, 1205 },
        { "30000000003", "雪地靴", 3100, 2010 }, { "30000000004", "凉鞋", 900, 100 } };
    // A goods item with all figures at zero and short, repeated words.
    SimPlanGoods idle = MakeGoods("5002", "880002", "a b a", 150, 0, 0, 0, 0);
    idle.keywords = { { "30000000011", "a", 10, 150 }, { "30000000012", "b", 20, 160 } };
    m_goods["1001"] = { shoes, idle };

    SimPlanGoods full
        = MakeGoods(sim_promotion::kFullPlanGoodsId, sim_promotion::kFullGoodsId, "满词宝贝", 300, 300, 3, 3000, 0);
    // Generates ids 31000000001 to 31000000300 and words 词1 to 词300. Heat and bid both run from
    // 101 to 400, so every bid passes kMinimumBid.
    for (int i = 1; i <= 300; ++i)
        full.keywords.push_back({ std::to_string(31000000000LL + i), "词" + std::to_string(i), 100 + i, 100 + i });
    m_goods[sim_promotion::kBigPlanId] = { full };
}

void SimPromotion::SetRefuseWrites(bool refuse)
{
    std::lock_guard lock(m_mutex);
    m_refuse = refuse;
}

bool SimPromotion::RefuseWrites() const
{
    std::lock_guard lock(m_mutex);
    return m_refuse;
}

void SimPromotion::SetBalance(long long cash, long long coupon)
{
    std::lock_guard lock(m_mutex);
    m_cash = cash;
    m_coupon = coupon;
}

std::pair<long long, long long> SimPromotion::Balance() const
{
    std::lock_guard lock(m_mutex);
    return { m_cash, m_coupon };
}

std::vector<std::pair<std::string, std::string>> SimPromotion::Writes() const
{
    std::lock_guard lock(m_mutex);
    return m_writes;
}

void SimPromotion::ClearWrites()
{
    std::lock_guard lock(m_mutex);
    m_writes.clear();
}

// Searches every plan and returns the first goods item with this plan goods id. An unknown id
// gives an empty set.
std::vector<SimPromotedKeyword> SimPromotion::Keywords(const std::string& planGoodsId) const
{
    std::lock_guard lock(m_mutex);
    for (const auto& [planId, goodsList] : m_goods)
        for (const SimPlanGoods& goods : goodsList)
            if (goods.plan_goods_id == planGoodsId)
                return goods.keywords;
    return {};
}

// Returns a copy, so the caller can use it after the lock is released. An unknown plan, such as
// 1002 or "", gives no goods.
std::vector<SimPlanGoods> SimPromotion::Goods(const std::string& planId) const
{
    std::lock_guard lock(m_mutex);
    const auto found = m_goods.find(planId);
    return found == m_goods.end() ? std::vector<SimPlanGoods> {} : found->second;
}

void SimPromotion::RecordWrite(const std::string& path, const std::string& body)
{
    std::lock_guard lock(m_mutex);
    m_writes.emplace_back(path, body);
}

std::string SimPromotion::ReplaceKeywords(
    const std::string& planId, const std::string& planGoodsId, std::vector<SimPromotedKeyword> keywords)
{
    std::lock_guard lock(m_mutex);
    for (auto& [plan, goodsList] : m_goods) {
        for (SimPlanGoods& goods : goodsList) {
            if (goods.plan_goods_id != planGoodsId)
                continue;
            // The goods item is found by its own id first. If it sits in a different plan, that is
            // refused before any keyword is checked.
            if (plan != planId)
                return "推广宝贝不属于该计划";
            // As the platform does: a keyword id of another goods item, or a bid under 0.1 yuan, is refused
            // (so a set sent to the wrong goods item shows).
            for (const SimPromotedKeyword& keyword : keywords) {
                if (keyword.bid < kMinimumBid)
                    return "出价不能低于0.1元";
                // An empty id marks a new word, so it skips the membership check.
                if (!keyword.id.empty()
                    && std::none_of(goods.keywords.begin(), goods.keywords.end(),
                        [&](const SimPromotedKeyword& known) { return known.id == keyword.id; }))
                    return "关键词不属于该推广宝贝：" + keyword.id;
            }
            for (SimPromotedKeyword& keyword : keywords) {
                if (keyword.id.empty()) {
                    // New words take ids from the shared counter, the same one NewKeywordId uses.
                    keyword.id = std::to_string(++m_nextId);
                    continue;
                }
                // This overrides the heat the edit handler computed from the word's length.
                for (const SimPromotedKeyword& known : goods.keywords) // a known keyword keeps its heat
                    if (known.id == keyword.id)
                        keyword.heat = known.heat;
            }
            // The whole set is replaced. Stored keywords missing from the submit are dropped.
            goods.keywords = std::move(keywords);
            return {};
        }
    }
    return "推广宝贝不存在";
}

std::string SimPromotion::NewKeywordId()
{
    std::lock_guard lock(m_mutex);
    return std::to_string(++m_nextId);
}

void RegisterPromotionRoutes(PlatformSim& sim)
{
    // Creates the state now, before any route can be called.
    SimPromotion::Of(sim);
    // Each route handler runs the session check and a non-throwing parse. Any body that is not
    // valid JSON, including the empty body of the GET route, becomes a discarded value and fails
    // every is_object() check.
    auto route = [&sim](const std::string& path, bool post, auto answer) {
        // The handler captures sim by reference, so the simulator must outlive its registered
        // routes.
        SimHandler handler = [&sim, answer](const httplib::Request& request, httplib::Response& response) {
            if (!Authorised(sim, request, response))
                return;
            const Json body = Json::parse(request.body, nullptr, false);
            answer(SimPromotion::Of(sim), request, body, response);
        };
        if (post)
            sim.Post(path, handler);
        else
            sim.Get(path, handler);
    };

    route("/venus/api/query/accountInfo", false,
        [](SimPromotion& promotion, const httplib::Request&, const Json&, httplib::Response& response) {
            // Both figures are in thousandths of a yuan. The default cash of 1234567 stands for
            // 1234.567 yuan.
            const auto [cash, coupon] = promotion.Balance();
            AnswerJson(
                response, Ok(Json { { "accountId", 9001 }, { "cashBalance", cash }, { "couponBalance", coupon } }));
        });

    // the search plan list: the plans of SimPlanTables in the list's own shape
    route("/venus/api/query/adPlanList", true,
        [&sim](SimPromotion&, const httplib::Request&, const Json& body, httplib::Response& response) {
            // With no integer pageSize, at most 50 plans are listed.
            const int size = PageSizeOf(body, 50);
            Json list = Json::array();
            for (const SimPlan& plan : SimPlanTables::Of(sim).Plans(PlanKindSim::Search)) {
                // "total" counts only the listed plans, not all of SimPlanTables' search plans.
                if (static_cast<int>(list.size()) >= size)
                    break;
                // spend_json is raw JSON text. An empty value or "\"n/a\"" does not parse to an
                // integer, so totalSpend becomes 0.
                const Json spend = Json::parse(plan.spend_json, nullptr, false);
                list.push_back(Json { { "planId", Number(plan.id) }, { "planName", plan.name },
                    { "maxCost", plan.max_cost }, { "imprNum", plan.impressions }, { "clickNum", plan.clicks },
                    { "totalSpend", spend.is_number_integer() ? spend : Json(0) }, { "payGmv", plan.turnover },
                    { "goodsNum", plan.goods }, { "status", plan.status } });
            }
            AnswerJson(response, Ok(Json { { "total", list.size() }, { "planList", list } }));
        });

    route("/venus/api/searchAd/query/realtime/planDetail", true,
        [](SimPromotion& promotion, const httplib::Request& request, const Json& body, httplib::Response& response) {
            // A planId that is not a JSON string becomes "", which finds no goods and gives an
            // empty list.
            const std::string planId = body.is_object() && body.contains("planId") && body["planId"].is_string()
                ? body["planId"].get<std::string>()
                : std::string();
            Json list = Json::array();
            {


                // keywordsNum counts the whole stored set, so the big plan's goods show 300.
                for (const SimPlanGoods& goods : promotion.Goods(planId))
                    list.push_back(Json { { "planGoodsId", Number(goods.plan_goods_id) },
                        { "goodsId", Number(goods.goods_id) }, { "goodsName", goods.name }, { "bid", goods.bid },
                        { "keywordsNum", goods.keywords.size() }, { "minGroupPrice", 1290 }, { "maxGroupPrice", 1590 },
                        { "hdThumbUrl", BaseOf(request) + "/img/pic/" + goods.goods_id + ".png" },
                        { "imprNum", goods.impressions }, { "clickNum", goods.clicks }, { "totalSpend", goods.spend },
                        { "payGmv", goods.turnover }, { "onSale", 1 }, { "quantity", 999 } });
            }
            AnswerJson(response, Ok(Json { { "total", list.size() }, { "planGoodsList", list } }));
        });

    route("/venus/api/query/goodsKeywords", true,
        [](SimPromotion& promotion, const httplib::Request&, const Json& body, httplib::Response& response) {
            // planGoodsId must be a non-negative JSON integer. The string "5001" gets errorCode
            // 1003.
            if (!body.is_object() || !body.contains("planGoodsId") || !body["planGoodsId"].is_number_unsigned()) {
                AnswerJson(response, Json { { "success", false }, { "errorCode", 1003 }, { "errorMsg", "参数错误" } });
                return;
            }
            const std::string planGoodsId = std::to_string(body["planGoodsId"].get<unsigned long long>());
            // The fallback of 300 is exactly the size of the full goods' set.
            const int size = PageSizeOf(body, 300);
            const std::vector<SimPromotedKeyword> keywords = promotion.Keywords(planGoodsId);
            Json list = Json::array();
            for (const SimPromotedKeyword& keyword : keywords) {
                if (static_cast<int>(list.size()) >= size)
                    break;
                list.push_back(Json { { "id", Number(keyword.id) }, { "word", keyword.word }, { "score", 3.5 },
                    { "heat", keyword.heat }, { "bid", keyword.bid } });
            }
            // "total" is the size of the whole set while the list is cut to the page. For example,
            // 300 keywords with pageSize 50 give total 300 and 50 entries.
            AnswerJson(response, Ok(Json { { "total", keywords.size() }, { "keywordList", list } }));
        });

    route("/venus/api/edit/editPlanGoods", true,
        [](SimPromotion& promotion, const httplib::Request& request, const Json& body, httplib::Response& response) {
            // Every submit is recorded before any check, including refused and malformed ones.
            promotion.RecordWrite(request.path, request.body);
            auto refuse = [&response](const std::string& reason) {
                AnswerJson(response, Json { { "success", false }, { "errorCode", 1004 }, { "errorMsg", reason } });
            };
            // The refusal switch wins over every other check.
            if (promotion.RefuseWrites())
                return refuse("出价低于该关键词的最低出价");
            if (!body.is_object() || !body.contains("planId") || !body["planId"].is_string()
                || !body.contains("planGoodsId") || !body["planGoodsId"].is_number_unsigned()
                || !body.contains("keywords") || !body["keywords"].is_array())
                return refuse("参数错误");
            std::vector<SimPromotedKeyword> keywords;
            for (const Json& entry : body["keywords"]) {
                // A "manual" member must be present, whatever its value.
                if (!entry.is_object() || !entry.contains("word") || !entry["word"].is_string()
                    || !entry.contains("bid") || !entry["bid"].is_number_integer() || !entry.contains("manual"))
                    return refuse("参数错误");
                SimPromotedKeyword keyword;
                keyword.word = entry["word"].get<std::string>();
                keyword.bid = entry["bid"].get<long long>();
                // This heat is kept only by new words, because ReplaceKeywords gives known ids
                // their stored heat. "a" gives 101, and "女鞋", six bytes of UTF-8, gives 106.
                keyword.heat = 100 + static_cast<long long>(keyword.word.size());
                // manual == 0 means the entry names an existing keyword and must carry its id. Any
                // other value leaves the id empty, so the entry becomes a new word.
                if (entry["manual"] == 0) {
                    if (!entry.contains("keywordId") || !entry["keywordId"].is_number_unsigned())
                        return refuse("参数错误");
                    keyword.id = std::to_string(entry["keywordId"].get<unsigned long long>());
                }
                keywords.push_back(std::move(keyword));
            }
            const std::string refused = promotion.ReplaceKeywords(body["planId"].get<std::string>(),
                std::to_string(body["planGoodsId"].get<unsigned long long>()), std::move(keywords));
            if (!refused.empty())
                return refuse(refused);
            // The body must carry a JSON object, but an empty keyword array passes and clears the
            // goods item's set.
            AnswerJson(response, Ok(true));
        });

    route("/venus/api/query/checkKeyword", true,
        [](SimPromotion&, const httplib::Request&, const Json& body, httplib::Response& response) {
            const std::string word = body.is_object() && body.contains("word") && body["word"].is_string()
                ? body["word"].get<std::string>()
                : std::string();
            // A missing or empty word is answered as a failure, the same way as a word containing
            // "故障".
            if (word.empty() || word.find("故障") != std::string::npos) {
                AnswerJson(response, Json { { "success", false }, { "errorCode", 1005 }, { "errorMsg", "系统繁忙" } });
                return;
            }
            // A word containing "违规" still answers success true, with pass 0.
            const bool refused = word.find("违规") != std::string::npos;
            // Heat uses the same formula as new words in editPlanGoods, 100 plus the word's byte
            // length.
            AnswerJson(response,
                Ok(Json { { "pass", refused ? 0 : 1 }, { "word", word },
                    { "heat", 100 + static_cast<long long>(word.size()) } }));
        });
}

} // namespace shangque
