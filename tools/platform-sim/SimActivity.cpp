/*
 * Serves the activity channels of the public API host: three fixed sub-channel lists and four
 * paged goods routes that share one page builder. AnswerPage turns the page and size parameters
 * into item positions, and AppendItem writes each item in the shape its route asks for. The goods
 * id comes from SimActivityGoodsAt and the sales and price from a hash of channel name plus id, so
 * a position yields the same item on every run while channels differ in their numbers. Picture
 * addresses point back at the Host the client used, at the image route that the category routes
 * register.
 */
#include "SimActivity.h"

#include "PlatformSim.h"
#include "SimCategory.h"
#include "SimRoutes.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace shangque {

namespace {

enum class Shape { Subject, NewList, Penny };

// Mixes each byte in by xor, then multiplies; uint32 wraparound keeps the result in 32 bits. The
// same text always gives the same value.
std::uint32_t Hash(const std::string& text)
{
    std::uint32_t hash = 2166136261u;
    for (unsigned char c : text)
        hash = (hash ^ c) * 16777619u;
    return hash;
}

// Picture addresses are built from this so they lead back to whatever host and port the client
// addressed; the fallback applies only when the header is absent.
std::string HostOf(const httplib::Request& request)
{
    const std::string host = request.get_header_value("Host");
    return host.empty() ? "127.0.0.1" : host;
}

// Fixed ids get fixed serial numbers; any other id gets "17", then month and day (each two digits)
// derived from the position, then the id's last four digits. For example, position 5 with id
// 5000000005 gives month 6 and day 6, so "1706060005".
std::string GoodsSn(const std::string& id, int position)
{
    if (id == sim_activity::kTargetId)
        return "170925" + id;
    if (id == sim_activity::kShortSnId)
        return "12345";
    const int month = 1 + position % 12;
    const int day = 1 + position % 28;
    return "17" + std::string(month < 10 ? "0" : "") + std::to_string(month) + (day < 10 ? "0" : "")
        + std::to_string(day) + id.substr(id.size() - 4);
}

void AppendItem(std::string& out, Shape shape, const std::string& host, const std::string& channel, int position)
{
    const std::string id = SimActivityGoodsAt(position);
    // Hashing the channel together with the id gives one goods id different sales and prices in
    // different channels. Sales fall in 0..19999 and price in 590..3589.
    const std::uint32_t hash = Hash(channel + id);
    const std::string sales = std::to_string(hash % 20000);
    const std::string price = std::to_string(590 + hash % 3000);
    std::string title = channel + " 活动宝贝" + std::to_string(position);
    // The escaped slash decodes to a plain "/" in JSON, so every ninth title carries " 3双/组".
    if (position % 9 == 0)
        title += " 3双\\/组";
    const std::string picture = SimPictureAddress(host, id);
    switch (shape) {
    case Shape::Subject:
        // normal_price is the group price with a "0" appended, so it is ten times the group price:
        // for example, 1200 becomes 12000.
        out += R"({"cnt":)" + sales + R"(,"thumb_url":")" + picture + R"(","hd_thumb_url":")" + picture
            + R"(","goods_name":")" + title + R"(","goods_id":)" + id + R"(,"group":{"customer_num":2,"price":)" + price
            + R"(},"normal_price":)" + price + R"(0,"goods_sn":")" + GoodsSn(id, position) + R"(","tag":"hot"})";
        break;
    case Shape::NewList: {
        // mostly long items, as the platform sends them (the pattern reaches up to 550 characters ahead for
        // the id); every tenth pair is short, so the next item's id lies within that reach
        const bool shortItem = position % 10 == 4 || position % 10 == 5;
        out += R"({"cnt":)" + sales + R"(,"thumb_url":")" + picture + R"(","event_type":1,"mall_id":)"
            + std::to_string(hash % 90000) + R"(,"short_name":")" + title + R"(","group":{"customer_num":2,"price":)"
            + price + R"(},"tag_list":[],"time":)" + std::to_string(1506300000 + position) + R"(,"country":"","desc":")"
            + std::string(shortItem ? 8 : 400, 'x') + R"(","goods_id":)" + id + R"(,"extra":")"
            + std::string(shortItem ? 0 : 200, 'y') + R"("})";
        break;
    }
    // The shortest shape, with no goods_sn and no tag.
    case Shape::Penny:
        out += R"({"goods_id":)" + id + R"(,"goods_name":")" + title + R"(","thumb_url":")" + picture + R"(","cnt":)"
            + sales + R"(,"group":{"customer_num":2,"price":)" + price + R"(}})";
        break;
    }
}

void AnswerPage(const httplib::Request& request, httplib::Response& response, Shape shape, const std::string& channel)
{
    // A missing or unparsable page reads as 0 and is raised to 1.
    const int page = std::max(1, std::atoi(request.get_param_value("page").c_str()));
    // A missing size reads as 0 and yields an empty goods_list. Sizes above 500 are cut to 500.
    const int size = std::clamp(std::atoi(request.get_param_value("size").c_str()), 0, 500);
    const std::string host = HostOf(request);
    std::string body = R"({"server_time":1765000000,"goods_list":[)";
    // Positions start at 1. For example, page 2 with size 200 covers positions 201..400, which
    // includes the target at 250. Page 7 starts at 1201, past kDepth, so its list is empty.
    const int first = (page - 1) * size + 1;
    for (int position = first; position < first + size && position <= sim_activity::kDepth; ++position) {
        if (position > first)
            body += ",";
        AppendItem(body, shape, host, channel, position);
    }
    body += "]}";
    response.set_content(body, "application/json;charset=UTF-8");
}

void Json(httplib::Response& response, const std::string& body)
{
    response.set_content(body, "application/json;charset=UTF-8");
}

} // namespace

// Positions 250, 3 and 10 hold the fixed ids; any other position p maps to 5000000000 + p.
std::string SimActivityGoodsAt(int position)
{
    if (position == 250)
        return sim_activity::kTargetId;
    if (position == 3)
        return sim_activity::kSecondId;
    if (position == 10)
        return sim_activity::kShortSnId;
    return std::to_string(5000000000LL + position);
}

void RegisterActivityRoutes(PlatformSim& sim)
{
    sim.Get("/famous_brand", [](const httplib::Request&, httplib::Response& response) {
        Json(response,
            R"({"list":[{"subject":"大牌清仓","mobile_banner":["b1.jpg","b2.jpg"],"subject_id":5001},)"
            R"({"subject":"品牌女装","mobile_banner":["b3.jpg"],"subject_id":5002}]})");
    });
    sim.Get("/penny/tablist", [](const httplib::Request&, httplib::Response& response) {
        Json(response,
            R"({"tabs":[{"tab_id":31,"icon":"t1.png","tab":"精选"},{"tab_id":32,"icon":"t2.png","tab":"女装"}]})");
    });
    sim.Get("/ishopping/tablist", [](const httplib::Request&, httplib::Response& response) {
        Json(response,
            R"({"list":[{"subject":"逛街精选","column_num":2,"banners":["c1.jpg"],"subject_id":7001},)"
            R"({"subject":"潮流男装","column_num":3,"banners":["c2.jpg"],"subject_id":7002}]})");
    });
    // The captured sub-channel id becomes part of the channel name, so different subjects give
    // different titles and hashed numbers.
    sim.Get(R"(/v2/subject/(\d{1,15})/goods)", [](const httplib::Request& request, httplib::Response& response) {
        AnswerPage(request, response, Shape::Subject, "名品" + request.matches[1].str());
    });
    sim.Get("/v5/newlist", [](const httplib::Request& request, httplib::Response& response) {
        AnswerPage(request, response, Shape::NewList, "新品");
    });
    sim.Get(R"(/subject/(\d{1,15})/sorted_goods)", [](const httplib::Request& request, httplib::Response& response) {
        AnswerPage(request, response, Shape::Subject, "逛街" + request.matches[1].str());
    });
    // A missing tab_id leaves the channel name as just "特卖".
    sim.Get("/penny/goods", [](const httplib::Request& request, httplib::Response& response) {
        AnswerPage(request, response, Shape::Penny, "特卖" + request.get_param_value("tab_id"));
    });
}

} // namespace shangque
