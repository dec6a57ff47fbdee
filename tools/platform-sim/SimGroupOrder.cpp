/*
 * Answers requests for a goods item's open group orders and for a buyer's unfinished orders,
 * writing the JSON by hand. GroupsOf returns fixed groups for the shop goods named in sim_shop and
 * derives groups for other ids from their number. AnswerLocalGroup appends groups opened through
 * /__sim/groups, then turns every remaining lifetime into an absolute expire time from the current
 * clock. The endless counter and LateGroups are created once per registration and shared through
 * captured shared_ptrs. The unfinished-orders route draws on SimBuyerOrderSn and SimBuyerSpec.
 */
#include "SimGroupOrder.h"
#include "SimCookies.h"

#include "PlatformSim.h"
#include "SimMerchant.h"
#include "SimRoutes.h"
#include "SimShop.h"
#include "SimText.h"

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <map>
#include <mutex>
#include <memory>
#include <vector>

namespace shangque {

namespace {

// seconds_left is relative; the answer adds it to the current time.
struct SimGroup {
    std::string id;
    std::string uid;
    std::string nickname;
    std::string city;
    long long seconds_left = 0;
};

// For ordinary goods the total equals the number of groups listed, including groups opened late.
long long Total(const std::string& goods, std::size_t listed)
{
    if (goods == sim_shop::kStubbornGoods)
        return 5;
    if (goods == sim_shop::kEndlessGoods)
        return 1000;
    return static_cast<long long>(listed);
}

std::vector<SimGroup> GroupsOf(const std::string& goods, std::atomic<long long>& endless)
{
    using namespace sim_shop;
    if (goods == kGroupGoodsA)
        return { { "11", "501", "小明", "上海", 5400 }, { "22", "502", "小红", "杭州", 36000 } };
    if (goods == kGroupGoodsB)
        return { { "12", "503", "阿强", "广州", 7380 }, { "21", sim_group::kBuyerWithoutOrder, "莉莉", "成都", 600 } };
    if (goods == kStubbornGoods)
        return { { "31", "505", "老王", "北京", 3600 }, { "32", "506", "小周", "南京", 7200 } };
    // The prefix increment gives "35001" on the first request, then "35002", and so on, unique
    // across threads.
    if (goods == kEndlessGoods)
        return { { std::to_string(35000 + ++endless), "507", "路人", "武汉", 1800 } };
    if (goods == kTotalZeroGoods || goods == kNoTotalGoods || goods == kRepeatOtherGoods)
        return {};
    // Only the first 15 digits are read. An id with no leading digits gives 0, and 0 % 3 yields no
    // groups.
    const long long number = std::atoll(goods.substr(0, 15).c_str());
    // For example, 3200042 gives one group with id "83200042", uid "642", nickname "买家42" and 3600
    // + 3242 = 6842 seconds left.
    if (number >= 3200001 && number <= 3200000 + kBenchShopGoods)
        return { { "8" + goods, std::to_string(600 + number % 1000), "买家" + std::to_string(number % 1000), "深圳",
            3600 + number % 7200 } };
    if (number >= 3100001 && number <= 3100000 + kBigShopGoods)
        return {};
    std::vector<SimGroup> groups;
    // Each goods item gets number % 3 groups. For example, "1000" gives one group: id "910000",
    // uid "800", nickname "拼友0" and 1800 seconds left.
    for (long long k = 0; k < number % 3; ++k)
        groups.push_back({ "9" + goods + std::to_string(k), std::to_string(700 + (number + k) % 300),
            "拼友" + std::to_string((number + k) % 100), "厦门", 1800 + (number % 20) * 1800 + k * 900 });
    return groups;
}

// Group orders opened while the simulator runs (demo runs), by goods id, with their expire times.
struct LateGroups {
    std::mutex mutex;
    // The pairs are a group id and an absolute expire time in epoch seconds. Entries are never
    // removed; expired ones are filtered when read.
    std::map<std::string, std::vector<std::pair<std::string, long long>>> open;
};

void AnswerLocalGroup(std::atomic<long long>& endless, LateGroups& lates, const httplib::Request& request,
    httplib::Response& response)
{
    const std::string goods = request.matches[1];
    std::vector<SimGroup> groups = GroupsOf(goods, endless);
    const long long now = static_cast<long long>(std::time(nullptr));
    {
        const std::lock_guard lock(lates.mutex);
        // operator[] inserts an empty list for every goods id queried, which is why the lock is
        // held here.
        for (const auto& [id, expires] : lates.open[goods])
            if (expires > now)
                groups.push_back({ id, "508", "新团长", "苏州", expires - now });
    }
    // Only city and nickname need quoting. The ids and numbers are digits, so they are pasted in
    // as they are.
    std::string body = R"({"server_time":)" + std::to_string(now) + R"(,"local_group":[)";
    for (std::size_t k = 0; k < groups.size(); ++k) {
        const SimGroup& group = groups[k];
        if (k > 0)
            body += ",";
        body += R"({"group_order_id":")" + group.id + R"(","goods_id":")" + goods + R"(","city_name":)"
            + SimJsonQuoted(group.city) + R"(,"nickname":)" + SimJsonQuoted(group.nickname)
            + R"(,"avatar":"https:\/\/avatar.example.com\/a\/)" + group.uid + R"(.jpg","expire_time":")"
            + std::to_string(now + group.seconds_left) + R"(","uid":")" + group.uid
            + R"(","require_num":"2","is_self_group":"0"})";
    }
    body += "]";
    // kNoTotalGoods leaves out "total" entirely. Every other goods item ends with it.
    if (goods != sim_shop::kNoTotalGoods)
        body += R"(,"total":)" + std::to_string(Total(goods, groups.size()));
    body += "}";
    response.set_content(body, "application/json;charset=UTF-8");
}

void AnswerUnfinished(PlatformSim& sim, const httplib::Request& request, httplib::Response& response)
{
    // A missing session still gets status 200, with error code 40001 in the body.
    if (!SimMerchant::Of(sim).KnowsSession(
            SimCookieValue(request.get_header_value("Cookie"), SimMerchant::kSessionCookie))) {
        response.set_content(
            R"({"success":false,"errorCode":40001,"errorMsg":"会话已过期"})", "application/json;charset=UTF-8");
        return;
    }
    const std::string uid = request.matches[1];
    std::string body = R"({"success":true,"errorCode":1000000,"result":{"orders":[)";
    const std::string orderSn = SimBuyerOrderSn(uid);
    // A buyer without an order sn gets an empty orders list. The goodsId is fixed at 300101.
    if (!orderSn.empty())
        body += R"({"orderSn":")" + orderSn + R"(","goodsId":300101,"spec":)" + SimJsonQuoted(SimBuyerSpec(uid))
            + R"(,"orderStatus":1,"goodsNumber":1})";
    body += "]}}";
    response.set_content(body, "application/json;charset=UTF-8");
}

} // namespace

std::string SimBuyerSpec(const std::string& uid)
{
    if (uid == "501")
        return "红色 XL";
    if (uid == "502")
        return "蓝色 M";
    if (uid == "503")
        return sim_group::kSpecWithBar;
    if (uid == sim_group::kBuyerWithoutOrder)
        return {};
    return "默认规格";
}

std::string SimBuyerOrderSn(const std::string& uid)
{
    if (uid == sim_group::kBuyerWithoutOrder)
        return {};
    // The uid is left-padded with zeros to 10 characters, so "501" becomes "201213-0000000501".
    // Longer uids are kept as they are.
    std::string padded = uid;
    while (padded.size() < 10)
        padded = "0" + padded;
    return "201213-" + padded;
}

void RegisterGroupOrderRoutes(PlatformSim& sim)
{
    // The handlers capture these shared_ptrs by value, so the state lives as long as the routes
    // do.
    auto endless = std::make_shared<std::atomic<long long>>(0);
    auto lates = std::make_shared<LateGroups>();
    sim.Get(R"(/v2/goods/(\d{1,18})/local_group)",
        [endless, lates](const httplib::Request& request, httplib::Response& response) {
            AnswerLocalGroup(*endless, *lates, request, response);
        });
    sim.Get("/__sim/groups", [lates](const httplib::Request& request, httplib::Response& response) {
        const std::string goods = request.get_param_value("goods");
        // A missing or invalid "add" counts as 0, and each request adds at most 100 groups. The
        // first group for goods 300101 is "73001011", expiring two hours ahead. The count returned
        // includes groups that have already expired.
        const int add = std::atoi(request.get_param_value("add").c_str());
        const long long now = static_cast<long long>(std::time(nullptr));
        const std::lock_guard lock(lates->mutex);
        auto& open = lates->open[goods];
        for (int k = 0; k < add && k < 100; ++k)
            open.emplace_back("7" + goods + std::to_string(open.size() + 1), now + 7200);
        response.set_content(std::to_string(open.size()) + "\n", "text/plain");
    });
    sim.Get(
        R"(/chats/unfinishedOrders/(\d{1,18}))", [&sim](const httplib::Request& request, httplib::Response& response) {
            AnswerUnfinished(sim, request, response);
        });
}

} // namespace shangque
