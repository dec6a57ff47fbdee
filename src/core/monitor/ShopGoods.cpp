#include "monitor/ShopGoods.h"

#include "extract/JsonDoc.h"
#include "extract/RegexMatcher.h"
#include "util/Encoding.h"
#include "web/Hosts.h"
#include "web/HttpClient.h"
#include "web/PlatformRefusal.h"

#include <algorithm>
#include <cstdlib>

namespace shangque {

namespace {

constexpr std::string_view kBlank = " \t\r\n";

} // namespace

std::string TrimShopId(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(kBlank);
    if (first == std::string_view::npos)
        return {};
    const std::size_t last = text.find_last_not_of(kBlank);
    return std::string(text.substr(first, last - first + 1));
}

bool IsShopId(std::string_view text)
{
    const std::string id = TrimShopId(text);
    return !id.empty() && id.find_first_not_of("0123456789") == std::string::npos;
}

std::string ShopGoodsUrl(const std::string& shop_id)
{
    const std::string host = Hosts::Get("public_api");
    if (host.empty())
        return {};
    return host + "/v2/mall/" + shop_id + "/goods?page=1&size=" + std::to_string(kShopGoodsPageSize)
        + "&sort_type=PRIORITY&pdduid=0";
}

ShopGoodsListing ReadShopGoods(std::string_view text)
{
    ShopGoodsListing listing;
    if (text.find("错误") != std::string_view::npos) {
        listing.rejected = true;
        listing.error = kShopRejectedMessage;
        return listing;
    }
    if (const auto refusal = ReadPlatformRefusal(text)) {
        listing.refused = refusal->verification;
        listing.error = UnreadableAnswerMessage(200, text);
        return listing;
    }
    // a cut-off or foreign answer must not pass for a shop with fewer goods
    JsonDoc doc;
    if (!doc.Parse(text)) {
        listing.error = "店铺宝贝列表无法读取";
        return listing;
    }
    RegexMatcher matcher;
    matcher.Execute("#引号goods_id#引号:(\\d+)", text, false, true, true, true);
    const int count = std::min(matcher.MatchCount(), kShopGoodsPageSize);
    listing.goods_ids.reserve(static_cast<std::size_t>(count));
    for (int i = 1; i <= count; ++i)
        listing.goods_ids.push_back(matcher.SubMatch(i, 1));
    listing.more = std::atoll(doc.GetText("total").c_str()) > count;
    listing.ok = true;
    return listing;
}

ShopGoodsListing ListShopGoods(const std::string& shop_id, std::stop_token stop)
{
    const std::string id = TrimShopId(shop_id);
    if (!IsShopId(id)) {
        ShopGoodsListing listing;
        listing.rejected = true;
        listing.error = kShopRejectedMessage;
        return listing;
    }
    HttpRequest request;
    request.url = ShopGoodsUrl(id);
    if (request.url.empty()) {
        ShopGoodsListing listing;
        listing.error = "未设置平台地址";
        return listing;
    }
    request.stop = stop;
    const std::string body = HttpClient::FetchEx(request);
    if (request.error.failed()) {
        ShopGoodsListing listing;
        listing.error = "店铺宝贝列表获取失败：" + request.error.message;
        return listing;
    }
    if (request.status >= 400) {
        ShopGoodsListing listing;
        listing.error = "店铺宝贝列表获取失败：HTTP " + std::to_string(request.status);
        return listing;
    }
    return ReadShopGoods(Utf8BytesToText(body));
}

std::string ShopGoodsText(const ShopGoodsListing& listing)
{
    std::string text;
    for (const std::string& id : listing.goods_ids) {
        text += id;
        text += "\r\n";
    }
    return text;
}

} // namespace shangque
