/*
 * Answers goods item requests with a JSON summary, an HTML page carrying script data, a picture,
 * and title-word splitting behind a merchant session. Every route reads its data through
 * SimGoodsItemOf. That function derives each field from the id's digits and then overrides the
 * fixed test ids. The only shared state is g_growingSales, which every lookup of kGrowingId
 * advances from any route or thread. The registered handlers hold the PlatformSim by reference, so
 * it must outlive them.
 */
#include "SimGoods.h"
#include "SimCookies.h"

#include "PlatformSim.h"
#include "SimMerchant.h"
#include "SimRoutes.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <cstdio>
#include <ctime>
#include <string>

namespace shangque {

namespace {

using Json = nlohmann::ordered_json;

// Writes compact JSON and keeps non-ASCII text as raw UTF-8. Invalid UTF-8 is replaced instead of
// throwing.
std::string Dump(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

// The address of the simulator as the client reached it.
std::string BaseOf(const httplib::Request& request)
{
    // The Host header carries the port the client used, so the pictures point back to the same
    // listener. Without the header the address has no port.
    const std::string host = request.get_header_value("Host");
    return "http://" + (host.empty() ? std::string("127.0.0.1") : host);
}

bool IsDigits(const std::string& text)
{
    // Empty text is rejected and signs are not digits. Length is not checked here.
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

void AnswerSummary(const httplib::Request& request, httplib::Response& response)
{
    // The route pattern allows at most 18 digits, so the std::stoll on the next lines cannot
    // overflow.
    const SimGoodsItem item = SimGoodsItemOf(request.matches[1]);
    const std::string picture = BaseOf(request) + "/img/goods/" + item.goods_id + ".jpg";
    Json answer;
    answer["goods_id"] = std::stoll(item.goods_id);
    answer["goods_sn"] = item.goods_sn;
    answer["goods_name"] = item.name;
    answer["thumb_url"] = picture;
    answer["hd_thumb_url"] = picture;
    if (item.has_sales)
        answer["sales"] = item.sales;
    // A missing price only nulls this field. The other two prices are still derived from
    // min_group_price.
    answer["min_group_price"] = item.has_price ? Json(item.min_group_price) : Json(nullptr);
    answer["max_group_price"] = item.min_group_price + 200;
    answer["min_normal_price"] = item.min_group_price + 300;
    // For example, 880001 % 9000 = 7001, which gives mall_id 1007001.
    answer["mall_id"] = 1000000 + std::stoll(item.goods_id) % 9000;
    answer["is_onsale"] = 1;
    answer["server_time"] = 1765000000;
    // The platform escapes the slashes of its addresses ("http:\/\/..."): readers must unescape them.
    std::string text = Dump(answer);
    const std::string key = R"("hd_thumb_url":")";
    const std::size_t begin = text.find(key);
    if (begin != std::string::npos) {
        const std::size_t from = begin + key.size();
        const std::size_t end = text.find('"', from);
        std::string escaped;
        for (char c : text.substr(from, end - from)) {
            if (c == '/')
                escaped += '\\';
            escaped += c;
        }
        text.replace(from, end - from, escaped);
    }
    response.set_content(text, "application/json;charset=UTF-8");
}

void AnswerGoodsPage(const httplib::Request& request, httplib::Response& response)
{
    // A missing parameter gives "", which fails IsDigits and yields the 404 page.
    const std::string id = request.get_param_value("goods_id");
    if (!IsDigits(id)) {
        response.status = 404;
        response.set_content("<html><body>not found</body></html>", "text/html");
        return;
    }
    const SimGoodsItem item = SimGoodsItemOf(id);
    Json goods;
    goods["goodsID"] = std::stoll(id);
    goods["goodsName"] = item.name;
    goods["minGroupPrice"] = item.min_group_price;
    // For example, sales 1234 gives "已拼1234件".
    goods["sideSalesTip"] = "已拼" + std::to_string(item.sales) + "件";
    goods["hdThumbUrl"] = BaseOf(request) + "/img/goods/" + id + ".jpg";
    goods["topGallery"] = Json::array({ BaseOf(request) + "/img/goods/" + id + ".jpg", BaseOf(request) + "/img/pic/" + id + ".png" });
    response.set_content("<!DOCTYPE html><html><head><title>" + item.name +
                             "</title></head><body><div id=\"main\"></div><script>window.rawData={\"store\":"
                             "{\"initDataObj\":{\"goods\":" + Dump(goods) + "}}};</script></body></html>",
                         "text/html;charset=UTF-8");
}

void AnswerPicture(const httplib::Request& request, httplib::Response& response)
{
    const std::string id = request.matches[1];
    // Only the last four characters of the id pick the picture: "880001" uses "0001", and ids of
    // four or fewer digits are used whole. The bytes are BMP even though the path ends in .jpg.
    response.set_content(SimMerchant::CaptchaPicture(id.substr(id.size() > 4 ? id.size() - 4 : 0)), "image/bmp");
}

void AnswerTitleWords(PlatformSim& sim, const httplib::Request& request, httplib::Response& response)
{
    const std::string session = SimCookieValue(request.get_header_value("Cookie"), SimMerchant::kSessionCookie);
    // An unknown or missing session still gets status 200, with error code 40001 in the body.
    if (!SimMerchant::Of(sim).KnowsSession(session)) {
        response.set_content(Dump(Json{{"success", false}, {"errorCode", 40001}, {"errorMsg", "会话已过期"}}),
                             "application/json;charset=UTF-8");
        return;
    }
    // Parsing does not throw. Malformed JSON yields a discarded value, which fails is_object, so
    // the answer carries an empty keyword list.
    const Json body = Json::parse(request.body, nullptr, false);
    Json keywords = Json::array();
    if (body.is_object() && body.contains("goodsList") && body["goodsList"].is_array()) {
        for (const Json& goods : body["goodsList"]) {
            const std::string name = goods.value("goodsName", std::string());
            std::size_t pos = 0;
            int rank = 0;
            // Names split at single spaces, and the empty pieces between repeated spaces are
            // skipped. Rank restarts for each goods item and repeated words are kept, so "a b a"
            // gives a (heat 963, score 3), b (926, 2), a (889, 4).
            while (pos < name.size()) {
                std::size_t end = name.find(' ', pos);
                if (end == std::string::npos)
                    end = name.size();
                if (end > pos) {
                    ++rank;
                    keywords.push_back(Json{{"word", name.substr(pos, end - pos)},
                                            {"heat", 1000 - rank * 37},
                                            {"score", 4 - rank % 3}});
                }
                pos = end + 1;
            }
        }
    }
    // The keywords of every goods item in the request go into one result entry.
    Json answer{{"success", true}, {"errorCode", 1000000}, {"result", Json::array()}};
    answer["result"].push_back(Json{{"keywords", keywords}});
    response.set_content(Dump(answer), "application/json;charset=UTF-8");
}

// YYMMDD of the local date `daysAgo` days before today.
std::string LocalDateSn(int daysAgo)
{
    // The local date is taken after subtracting whole days of seconds.
    const std::time_t then = std::time(nullptr) - static_cast<std::time_t>(daysAgo) * 86400;
    std::tm local {};
    localtime_r(&then, &local);
    char text[40];
    // tm_year counts from 1900, so year 125 prints as "25" and the text reads YYMMDD.
    std::snprintf(text, sizeof text, "%02d%02d%02d", local.tm_year % 100, local.tm_mon + 1, local.tm_mday);
    return text;
}

// The first fetch_add returns 497, so the first answer shows sales 500, then 503, 506 and so on.
std::atomic<long long> g_growingSales { 497 };

} // namespace

SimGoodsItem SimGoodsItemOf(const std::string& goods_id)
{
    SimGoodsItem item;
    item.goods_id = goods_id;
    if (goods_id == sim_goods::kTargetId) {
        item.name = "夏季新款 女鞋 平底 单鞋 女鞋";
        item.sales = 1234;
        item.min_group_price = 1290;
    } else if (goods_id == sim_goods::kRepeatWordsId) {
        item.name = "a b a";
        item.sales = 10;
        item.min_group_price = 1500;
    } else {
        // Ids that are not all digits become 0, and only the first 18 digits are read so stoull
        // fits. For example, 123456 gives "款式23456 新款热卖", sales 3456 and price 1446.
        const unsigned long long number = IsDigits(goods_id) ? std::stoull(goods_id.substr(0, 18)) : 0;
        item.name = "款式" + std::to_string(number % 100000) + " 新款热卖";
        item.sales = static_cast<long long>(number % 5000);
        item.min_group_price = 990 + static_cast<long long>(number % 1000);
    }
    const unsigned long long number = IsDigits(goods_id) ? std::stoull(goods_id.substr(0, 18)) : 0;
    char sn[72];
    // The date prefix has year 19 to 24, month 1 to 12 and day 1 to 28. For 123456 that is 19,
    // 17636 % 12 + 1 = 9 and 11223 % 28 + 1 = 24, so goods_sn is "190924123456".
    std::snprintf(sn, sizeof sn, "%02llu%02llu%02llu", 19 + number % 6, 1 + number / 7 % 12, 1 + number / 11 % 28);
    item.goods_sn = sn + goods_id;
    // These overrides run after the derived goods_sn, so they replace it whole; the date-based
    // ones do not end with the goods id.
    if (goods_id == sim_goods::kCreatedTodayId) {
        item.sales = 7;
        item.goods_sn = LocalDateSn(0) + "0101";
    } else if (goods_id == sim_goods::kOldGoodsId) {
        item.sales = 1000;
        item.goods_sn = "1712110" + goods_id;
    } else if (goods_id == sim_goods::kTenDaysId) {
        item.sales = 25;
        item.goods_sn = LocalDateSn(10) + "0103";
    } else if (goods_id == sim_goods::kNoSalesId) {
        item.has_sales = false;
    } else if (goods_id == sim_goods::kShortSnId) {
        item.goods_sn = "12345";
    } else if (goods_id == sim_goods::kGrowingId) {
        // Each lookup advances the counter, including page views and summaries.
        item.sales = g_growingSales.fetch_add(3) + 3;
        item.min_group_price = 1990;
    } else if (goods_id == sim_goods::kNoPriceId) {
        item.sales = 321;
        item.has_price = false;
    }
    return item;
}

void RegisterGoodsRoutes(PlatformSim& sim)
{
    // The patterns cap ids at 18 digits, which keeps the stoll calls within range.
    sim.Get(R"(/v3/goods/(\d{1,18}))", AnswerSummary);
    sim.Get("/goods.html", AnswerGoodsPage);
    sim.Get(R"(/img/goods/(\d{1,18})\.jpg)", AnswerPicture);
    sim.Post("/venus/api/query/keywords",
             [&sim](const httplib::Request& request, httplib::Response& response) {
                 AnswerTitleWords(sim, request, response);
             });
}

} // namespace shangque
