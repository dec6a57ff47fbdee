/*
 * Builds search result pages for /search. SimSearchPageText hashes the keyword once, then
 * AppendItem derives each of a page's 499 items from that hash and the item's overall position, so
 * the same keyword and page always give the same bytes. Item details come from SimGoodsItemOf, and
 * the positions listed in kPlacements get the target goods item instead of a derived one.
 * AnswerSearch reads q and page, answers the 坏 and 乱 keywords itself and hands everything else to
 * SimSearchPageText.
 */
#include "SimSearch.h"

#include "PlatformSim.h"
#include "SimGoods.h"
#include "SimRoutes.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>
#include <string>

namespace shangque {

namespace {

// Together these give the total of 499 × 6 = 2994 and the position range 1..2994 over all pages.
constexpr int kPageSize = 499;
constexpr int kLastPage = 6;

struct Placement {
    const char* keyword;
    int position; // from 1, over all pages
};

// A keyword may appear more than once (雪地靴 twice), so IsTargetAt matches keyword and position
// together.
constexpr std::array<Placement, 6> kPlacements = {{
    {"女鞋", 5}, {"连衣裙", 7}, {"T恤", 500}, {"雪地靴", 13}, {"雪地靴", 120}, {"凉鞋", 2506},
}};

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// 32-bit FNV-1a over the keyword's bytes, with unsigned wrap-around; the result depends only on
// the keyword, which keeps every page reproducible.
std::uint32_t Hash(const std::string& text)
{
    std::uint32_t hash = 2166136261u;
    for (unsigned char c : text)
        hash = (hash ^ c) * 16777619u;
    return hash;
}

// A JSON string literal with its quotes: non-ASCII stays raw UTF-8 (ensure_ascii false), and
// invalid UTF-8 is replaced instead of making dump throw.
std::string Quoted(const std::string& text)
{
    return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

bool IsTargetAt(const std::string& keyword, int position)
{
    for (const Placement& placement : kPlacements)
        if (keyword == placement.keyword && position == placement.position)
            return true;
    return false;
}

void AppendItem(std::string& out, const std::string& keyword, std::uint32_t hash, int position)
{
    SimGoodsItem item;
    // A target placement takes the target item unchanged, so its name carries no keyword prefix.
    if (IsTargetAt(keyword, position)) {
        item = SimGoodsItemOf(sim_goods::kTargetId);
    } else {
        // Derived id is 100000000 + (hash % 800000) × 3000 + position; positions stay below 3000
        // (at most 2994), so one keyword never repeats an id across its pages, e.g. hash % 800000
        // = 2 and position 5 give 100006005. The item is then looked up by that id and its name
        // prefixed with the keyword.
        item.goods_id = std::to_string(100000000ull + (hash % 800000u) * 3000ull + static_cast<unsigned>(position));
        item = SimGoodsItemOf(item.goods_id);
        item.name = keyword + " " + item.name;
    }
    const std::string& id = item.goods_id;
    // 1000000 + (hash % 9000) × 10 + the last digit of position, so a keyword's items share all
    // but the final digit of their mall id.
    const long long mall = 1000000 + static_cast<long long>(hash % 9000u) * 10 + position % 10;
    // True at positions 1, 7, 13, …, which is where 连衣裙 7 and 雪地靴 13 sit as paid targets.
    const bool paid = (position - 1) % 6 == 0;
    out += R"({"goods_id":)" + id;
    out += R"(,"goods_name":)" + Quoted(item.name);
    // The name up to its first space: for derived items that is the keyword (or its part before a
    // space); a name without a space is kept whole, since find returns npos.
    out += R"(,"short_name":)" + Quoted(item.name.substr(0, item.name.find(' ')));
    out += R"(,"thumb_url":"https://img.pddpic.com/mms-material-img/2026-12-01/)" + id + R"(.jpeg.a.jpeg")";
    out += R"(,"hd_thumb_url":"https://img.pddpic.com/mms-material-img/2026-12-01/)" + id + R"(.jpeg")";
    out += R"(,"price":)" + std::to_string(item.min_group_price);
    out += R"(,"normal_price":)" + std::to_string(item.min_group_price + 300);
    out += R"(,"market_price":)" + std::to_string(item.min_group_price * 2);
    out += R"(,"sales":)" + std::to_string(item.sales);
    out += R"(,"cnt":)" + std::to_string(item.sales);
    out += R"(,"sales_tip":"已拼)" + std::to_string(item.sales) + R"(件")";
    out += R"(,"mall_id":)" + std::to_string(mall);
    out += R"(,"is_app":0,"event_type":0,"goods_type":1)";
    out += R"(,"tag_list":[{"text":"退货包运费","type":3},{"text":"极速退款","type":5}])";
    out += R"(,"icon":{"id":5,"url":"https://t00img.yangkeduo.com/goods/images/icon.png","width":116,"height":45})";
    out += R"(,"link_url":"goods.html?goods_id=)" + id + R"(&gallery_id=)" + std::to_string(position) + "\"";
    // ad_id 500000 + position and creative_id hash % 100000 are as reproducible as the rest of the
    // item.
    if (paid) {
        out += R"(,"ad":{"ad_id":)" + std::to_string(500000 + position) + R"(,"goods_id":)" + id +
               R"(,"mall_id":)" + std::to_string(mall) + R"(,"creative_id":)" + std::to_string(hash % 100000u) +
               R"(,"ad_type":1})";
    }
    out += "}";
}

void AnswerSearch(const httplib::Request& request, httplib::Response& response)
{
    const std::string keyword = request.get_param_value("q");
    // A page value std::stoi cannot parse falls back to 1; a parsed page outside 1..6 is left to
    // SimSearchPageText, which answers it without items.
    int page = 1;
    try {
        if (request.has_param("page"))
            page = std::stoi(request.get_param_value("page"));
    } catch (...) {
        page = 1;
    }
    // The prefix checks run before any page is built; the 乱 answer puts the target id inside HTML,
    // so only a text search, not a JSON parser, finds it.
    if (StartsWith(keyword, "坏")) {
        response.status = 500;
        response.set_content("<html><body>search busy</body></html>", "text/html");
        return;
    }
    if (StartsWith(keyword, "乱")) {
        response.set_content(std::string(R"(<html>{"goods_id":)") + sim_goods::kTargetId + ",\"ad\":{}</html>",
                             "text/html");
        return;
    }
    response.set_content(SimSearchPageText(keyword, page), "application/json;charset=UTF-8");
}

} // namespace

std::string SimSearchPageText(const std::string& keyword, int page)
{
    const std::uint32_t hash = Hash(keyword);
    // Keywords starting with 无 and pages outside 1..kLastPage give an item-less page with total 0;
    // the reserve assumes about 900 bytes per item.
    const bool empty = StartsWith(keyword, "无") || page < 1 || page > kLastPage;
    std::string out;
    out.reserve(empty ? 128 : 900u * kPageSize);
    out += R"({"items":[)";
    if (!empty) {
        for (int i = 0; i < kPageSize; ++i) {
            if (i > 0)
                out += ",";
            // Positions count from 1 across pages: page 2 with i = 0 gives (2 − 1) × 499 + 0 + 1 =
            // 500, the T恤 target.
            AppendItem(out, keyword, hash, (page - 1) * kPageSize + i + 1);
        }
    }
    // total is 2994 for every page with items, whatever the page number; flip echoes the requested
    // page.
    out += R"(],"total":)" + std::to_string(empty ? 0 : kPageSize * kLastPage);
    out += R"(,"flip":"20;0;0;0;)" + std::to_string(page) + R"(","server_time":1765000000})";
    return out;
}

void RegisterSearchRoutes(PlatformSim& sim)
{
    sim.Get("/search", AnswerSearch);
}

} // namespace shangque
