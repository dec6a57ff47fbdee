/*
 * Simulates the ad-plan tables for search and scene promotions. Two list routes answer the plans
 * of one kind, and two edit routes change a plan's maxCost; all of them require a PASS_ID session
 * that SimMerchant knows. SimPlanTables holds both plan lists, an optional refusal text and a log
 * of every edit request under one mutex. List and edit answers are built while that lock is held,
 * and tests read the log through Edits.
 */
#include "SimPlanTables.h"
#include "SimCookies.h"

#include "PlatformSim.h"
#include "SimMerchant.h"
#include "SimRegistry.h"
#include "SimRoutes.h"

#include <nlohmann/json.hpp>

#include <memory>

namespace shangque {

namespace {

using Json = nlohmann::ordered_json;

SimRegistry<SimPlanTables> g_registry;

// Unlike the merchant answers, non-ASCII text stays UTF-8 here; invalid bytes are replaced instead
// of throwing.
std::string Dump(const Json& value)
{
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Spend values are JSON text, parsed only when listed, so SetSpendJson can swap in other JSON
// shapes.
std::vector<SimPlan> DefaultSearch()
{
    return {
        { "3000000001", "夏季连衣裙-搜索", 200000, 12000, 360, "123456", 456789, 3, 1, 12 },
        { "1001", "T恤推广", 150000, 0, 0, "20000", 0, 1, 2, 0 },
        { "1002", "新品测试", 100000, 500, 0, "0", 0, 2, 1, 0 },
    };
}

std::vector<SimPlan> DefaultScene()
{
    return {
        { "5001", "场景-猜你喜欢", 300000, 8000, 120, "88000", 200000, 2, 1, 5 },
        { "5002", "场景-类目页", 120000, 3000, 45, "150500", 0, 1, 1, 0 },
    };
}

} // namespace

bool SimMerchantSignedIn(PlatformSim& sim, const httplib::Request& request)
{
    return SimMerchant::Of(sim).KnowsSession(SimCookieValue(request, SimMerchant::kSessionCookie));
}

// This form uses error_code and error_msg, like the merchant answers.
std::string SimMerchantExpiredAnswer()
{
    return R"({"success":false,"error_code":40001,"error_msg":"会话已过期"})";
}

SimPlanTables& SimPlanTables::Of(PlatformSim& sim)
{
    return g_registry.Of(sim);
}

// Defaults come only from Reset, so construction and Reset give identical tables.
SimPlanTables::SimPlanTables()
{
    Reset();
}

void SimPlanTables::Reset()
{
    std::lock_guard lock(m_mutex);
    m_search = DefaultSearch();
    m_scene = DefaultScene();
    // Clearing the refusal and the edit log returns the edit routes to normal answers.
    m_refusal.clear();
    m_edits.clear();
}

void SimPlanTables::SetPlanCount(PlanKindSim kind, int count)
{
    std::lock_guard lock(m_mutex);
    auto& plans = kind == PlanKindSim::Search ? m_search : m_scene;
    plans.clear();
    // Generated plans follow their position. For i = 2: id "7000003" (search) or "8000003"
    // (scene), max_cost 102000, 200 impressions, 6 clicks, spend "2468", turnover 4000, 3 goods, 2
    // orders. A count of 0 or less leaves the list empty.
    for (int i = 0; i < count; ++i) {
        SimPlan plan;
        plan.id = std::to_string((kind == PlanKindSim::Search ? 7000001 : 8000001) + i);
        plan.name = std::string(kind == PlanKindSim::Search ? "搜索计划" : "场景计划") + std::to_string(i + 1);
        plan.max_cost = 100000 + 1000 * i;
        plan.impressions = 100 * i;
        plan.clicks = 3 * i;
        plan.spend_json = std::to_string(1234 * i);
        plan.turnover = 2000 * i;
        plan.goods = 1 + i % 3;
        plan.orders = i % 5;
        plans.push_back(plan);
    }
}

void SimPlanTables::SetSpendJson(PlanKindSim kind, int index, const std::string& json)
{
    std::lock_guard lock(m_mutex);
    auto& plans = kind == PlanKindSim::Search ? m_search : m_scene;
    // Out-of-range indexes are ignored.
    if (index >= 0 && index < static_cast<int>(plans.size()))
        plans[static_cast<std::size_t>(index)].spend_json = json;
}

void SimPlanTables::SetRefusal(const std::string& text)
{
    std::lock_guard lock(m_mutex);
    m_refusal = text;
}

// Returns a copy so callers read it without holding the lock.
std::vector<SimPlan> SimPlanTables::Plans(PlanKindSim kind) const
{
    std::lock_guard lock(m_mutex);
    return kind == PlanKindSim::Search ? m_search : m_scene;
}

std::vector<SimLimitEdit> SimPlanTables::Edits() const
{
    std::lock_guard lock(m_mutex);
    return m_edits;
}

// Returns at most pageSize rows from the start of the list, with no page number read, while
// "total" counts all plans. A pageSize of 0 or less gives an empty page.
std::string SimPlanTables::ListAnswer(PlanKindSim kind, int pageSize) const
{
    std::lock_guard lock(m_mutex);
    const auto& plans = kind == PlanKindSim::Search ? m_search : m_scene;
    Json list = Json::array();
    for (const SimPlan& plan : plans) {
        if (static_cast<int>(list.size()) >= pageSize)
            break;
        Json row;
        // An empty spend text omits the spend member from the row.
        const Json spend = plan.spend_json.empty() ? Json() : Json::parse(plan.spend_json, nullptr, false);
        // The id text is parsed as JSON, so "1001" is sent as the number 1001; an id that is not
        // valid JSON makes parse throw.
        row["planId"] = Json::parse(plan.id);
        // Search and scene rows use different member names and orders, and ordered_json keeps the
        // insertion order written here.
        if (kind == PlanKindSim::Search) {
            row["planName"] = plan.name;
            row["maxCost"] = plan.max_cost;
            row["imprNum"] = plan.impressions;
            row["clickNum"] = plan.clicks;
            if (!plan.spend_json.empty())
                row["totalSpend"] = spend;
            row["payGmv"] = plan.turnover;
            row["goodsNum"] = plan.goods;
            row["status"] = plan.status;
            row["payOrderNum"] = plan.orders;
        } else {
            row["planGoodsNum"] = plan.goods;
            row["planName"] = plan.name;
            // Scene rows carry a fixed mall id, not the merchant settings' mall_id.
            row["mallId"] = 445566;
            row["scenesType"] = 1;
            row["maxCost"] = plan.max_cost;
            row["adImprNum"] = plan.impressions;
            row["adClkNum"] = plan.clicks;
            if (!plan.spend_json.empty())
                row["spend"] = spend;
            row["payOrderNum"] = plan.orders;
            row["payGmv"] = plan.turnover;
            row["status"] = plan.status;
        }
        list.push_back(row);
    }
    Json answer;
    answer["success"] = true;
    answer["errorCode"] = 1000000;
    answer["result"]["total"] = plans.size();
    answer["result"]["result"] = list;
    return Dump(answer);
}

std::string SimPlanTables::EditAnswer(PlanKindSim kind, const std::string& path, const std::string& body)
{
    std::lock_guard lock(m_mutex);
    // Every request is logged before any check, refused and malformed ones included.
    m_edits.push_back({ path, body });
    auto refuse = [](const std::string& text) {
        return Dump(Json { { "success", false }, { "errorCode", 4000 }, { "error_msg", text } });
    };
    // A set refusal text refuses every edit, whatever the body.
    if (!m_refusal.empty())
        return refuse(m_refusal);
    const Json json = Json::parse(body, nullptr, false);
    // planId must be a string and maxCost an integer. {"planId":"1001","maxCost":180000} sets plan
    // 1001's max_cost to 180000, while a numeric planId is refused with 参数错误.
    if (!json.is_object() || !json.contains("planId") || !json["planId"].is_string() || !json.contains("maxCost")
        || !json["maxCost"].is_number_integer())
        return refuse("参数错误");
    auto& plans = kind == PlanKindSim::Search ? m_search : m_scene;
    // Only the first plan with a matching id changes.
    for (SimPlan& plan : plans) {
        if (plan.id == json["planId"].get<std::string>()) {
            plan.max_cost = json["maxCost"].get<std::int64_t>();
            return R"({"success":true,"errorCode":1000000,"result":true})";
        }
    }
    return refuse("计划不存在");
}

void RegisterPlanTableRoutes(PlatformSim& sim)
{
    // A simulator at the address of an earlier one starts with fresh state.
    const auto state = std::make_shared<SimPlanTables>();
    g_registry.Put(sim, state);
    // Builds one list handler per kind; the handlers share the state pointer and hold sim by
    // reference.
    auto list = [&sim, state](PlanKindSim kind) {
        return [&sim, state, kind](const httplib::Request& request, httplib::Response& response) {
            if (!SimMerchantSignedIn(sim, request))
                return response.set_content(SimMerchantExpiredAnswer(), "application/json;charset=UTF-8");
            const Json body = Json::parse(request.body, nullptr, false);
            // pageSize defaults to 10 when it is absent or not an integer.
            int pageSize = 10;
            if (body.is_object() && body.contains("pageSize") && body["pageSize"].is_number_integer())
                pageSize = body["pageSize"].get<int>();
            response.set_content(state->ListAnswer(kind, pageSize), "application/json;charset=UTF-8");
        };
    };
    // Each handler stores its own path with every logged edit, so the log tells which route was
    // called.
    auto edit = [&sim, state](PlanKindSim kind, std::string path) {
        return [&sim, state, kind, path](const httplib::Request& request, httplib::Response& response) {
            if (!SimMerchantSignedIn(sim, request))
                return response.set_content(SimMerchantExpiredAnswer(), "application/json;charset=UTF-8");
            response.set_content(state->EditAnswer(kind, path, request.body), "application/json;charset=UTF-8");
        };
    };
    sim.Post("/venus/api/searchAd/query/realtime/plan", list(PlanKindSim::Search));
    sim.Post("/venus/api/target/query/realtime/plan", list(PlanKindSim::Scene));
    sim.Post("/venus/api/edit/editPlan", edit(PlanKindSim::Search, "/venus/api/edit/editPlan"));
    sim.Post("/venus/api/target/edit/maxCost", edit(PlanKindSim::Scene, "/venus/api/target/edit/maxCost"));
}

} // namespace shangque
