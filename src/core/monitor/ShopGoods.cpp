/*
 * Fetches the first page of a shop's goods from the platform's public API and reduces the answer
 * to a list of goods ids. ListShopGoods checks the id, builds the URL from the configured host,
 * fetches it with the caller's stop token and hands the decoded text and HTTP status to
 * ReadShopGoods. ReadShopGoods tells refusals, rejections and unreadable answers apart from a good
 * listing. ShopGoodsText joins the ids one per line.
 */
#include "monitor/ShopGoods.h"

#include "util/Encoding.h"
#include "web/Hosts.h"
#include "web/HttpClient.h"
#include "web/PlatformRefusal.h"

#include <nlohmann/json.hpp>

#include <algorithm>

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
    // `last` always exists once `first` does, so the length cannot underflow; "  12 " gives "12".
    return std::string(text.substr(first, last - first + 1));
}

bool IsShopId(std::string_view text)
{
    const std::string id = TrimShopId(text);
    // Trims first, so " 123 " counts as an id; goods ids are checked with the same test.
    return !id.empty() && id.find_first_not_of("0123456789") == std::string::npos;
}

std::string ShopGoodsUrl(const std::string& shop_id)
{
    const std::string host = Hosts::Get("public_api");
    // With no configured host the URL is empty, and ListShopGoods turns that into its own message.
    if (host.empty())
        return {};
    return host + "/v2/mall/" + shop_id + "/goods?page=1&size=" + std::to_string(kShopGoodsPageSize)
        + "&sort_type=PRIORITY&pdduid=0";
}

ShopGoodsListing ReadShopGoods(std::string_view text, int httpStatus)
{
    ShopGoodsListing listing;
    const auto refusal = ReadPlatformRefusal(text);
    // Only a verification demand sets refused; an expired login fails the same way but leaves
    // refused false.
    if (refusal && (refusal->verification || refusal->expired_login)) {
        listing.refused = refusal->verification;
        listing.error = UnreadableAnswerMessage(httpStatus, text);
        return listing;
    }
    // A text containing "错误" under status 400 is treated as a rejection of the shop, not as an
    // unreadable answer.
    if (httpStatus < 400 && text.find("错误") != std::string_view::npos) {
        listing.rejected = true;
        listing.error = kShopRejectedMessage;
        return listing;
    }
    // a cut-off, foreign or refused answer must not pass for a shop with fewer goods
    const auto json = nlohmann::json::parse(text, nullptr, false);
    const auto list = json.is_object() ? json.find("goods_list") : json.end();
    // Any other refusal kind also ends here, as does a status of 400 or more even with a
    // well-formed list.
    if (httpStatus >= 400 || refusal || !json.is_object() || list == json.end() || !list->is_array()) {
        listing.error = UnreadableAnswerMessage(httpStatus, text);
        return listing;
    }
    // Read per element: an element without a goods id is left out, never filled from its neighbour.
    for (const auto& goods : *list) {
        // Stops at the page size even if the answer holds more elements.
        if (static_cast<int>(listing.goods_ids.size()) >= kShopGoodsPageSize)
            break;
        const auto id = goods.is_object() ? goods.find("goods_id") : goods.end();
        if (goods.is_object() && id != goods.end()) {
            // Numeric ids are dumped to digits and string ids are taken as they are; anything else
            // becomes empty and fails IsShopId, as does a negative number, whose minus sign is not
            // a digit.
            std::string digits = id->is_number_unsigned() || id->is_number_integer() ? id->dump()
                : id->is_string()                                                  ? id->get<std::string>()
                                                                                   : std::string();
            if (IsShopId(digits))
                listing.goods_ids.push_back(std::move(digits));
        }
    }
    // A total given in the answer wins. Without one, a full page taken from a longer list reports
    // the list's size (60 elements with a full page kept gives 60); otherwise total keeps its
    // default.
    if (const auto total = json.find("total"); total != json.end() && total->is_number_integer())
        listing.total = total->get<long long>();
    else if (list->size() > listing.goods_ids.size() && listing.goods_ids.size() >= kShopGoodsPageSize)
        listing.total = static_cast<long long>(list->size());
    listing.ok = true;
    return listing;
}

ShopGoodsListing ListShopGoods(const std::string& shop_id, std::stop_token stop)
{
    const std::string id = TrimShopId(shop_id);
    // A blank or non-digit id is rejected before any request is made.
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
    // Only a failed fetch stops here; answers with HTTP error statuses still go through
    // ReadShopGoods.
    if (request.error.failed()) {
        ShopGoodsListing listing;
        listing.error = "店铺宝贝列表获取失败：" + request.error.message;
        return listing;
    }
    return ReadShopGoods(Utf8BytesToText(body), request.status);
}

std::string ShopGoodsText(const ShopGoodsListing& listing)
{
    std::string text;
    for (const std::string& id : listing.goods_ids) {
        text += id;
        // Each id ends with CRLF, the last one included; no ids gives "".
        text += "\r\n";
    }
    return text;
}

} // namespace shangque
