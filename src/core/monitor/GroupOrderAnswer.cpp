/*
 * Turns platform answer text into plain structs with no network involved. A group-order answer
 * must parse as a JSON object with a "local_group" array. Its records are then read by a regular
 * expression over the unescaped text, and the record count must equal the array length. Buyer
 * orders, shop names and picture addresses are pulled from raw text, and HoursLeftText formats the
 * time left for the list.
 */
#include "monitor/GroupOrderAnswer.h"

#include "extract/RegexMatcher.h"
#include "util/Encoding.h"
#include "util/Text.h"
#include "web/PlatformRefusal.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cstdlib>

namespace shangque {

namespace {

// Seven capture groups in record order: group order id, goods id, city name, nickname, avatar,
// expire time, uid; ReadGroupOrders reads them by these numbers.
constexpr const char* kRecordPattern
    = "\\{#引号group_order_id#引号:#引号(\\d+)#引号,#引号goods_id#引号:#引号(\\d+)#引号,#引号city_name#引号:#引号(.*?)"
      "#引号,#引号nickname#引号:#引号(.*?)#引号,#引号avatar#引号:#引号(.*?)#引号,#引号expire_time#引号:#引号(\\d+)#"
      "引号,"
      "#引号uid#引号:#引号(\\d+)#引号";

// Leading digits (after blanks and an optional "-") as a number; 0 when none or out of range.
long long LeadingNumber(std::string_view text)
{
    std::size_t pos = text.find_first_not_of(" \t\r\n");
    if (pos == std::string_view::npos)
        return 0;
    long long value = 0;
    const char* begin = text.data() + pos;
    // from_chars takes an optional minus and stops at the first non-digit, so " 42}" reads as 42;
    // a value beyond long long gives result_out_of_range and so 0.
    const auto [end, error] = std::from_chars(begin, text.data() + text.size(), value);
    return error == std::errc() && end != begin ? value : 0;
}

} // namespace

GroupOrderAnswer ReadGroupOrders(std::string_view text)
{
    GroupOrderAnswer answer;
    answer.total = LeadingNumber(TextBetween(text, R"("total":)", "}"));
    RegexMatcher matcher;
    matcher.Execute(kRecordPattern, text, false, true, true, true);
    for (int i = 1; i <= matcher.MatchCount(); ++i) {
        GroupOrderRecord record;
        record.group_order_id = matcher.SubMatch(i, 1);
        record.goods_id = matcher.SubMatch(i, 2);
        record.city_name = matcher.SubMatch(i, 3);
        record.nickname = matcher.SubMatch(i, 4);
        record.avatar = matcher.SubMatch(i, 5);
        record.expire_time = LeadingNumber(matcher.SubMatchView(i, 6));
        record.uid = matcher.SubMatch(i, 7);
        answer.records.push_back(std::move(record));
    }
    return answer;
}

GroupOrderAnswer ReadGroupOrderAnswer(std::string_view text)
{
    // With exceptions off, malformed text parses to a discarded value, which is not an object, so
    // it ends in the empty, not-understood answer.
    const auto json = nlohmann::json::parse(text, nullptr, false);
    if (!json.is_object())
        return {};
    const auto list = json.find("local_group");
    if (list == json.end() || !list->is_array())
        return {};
    // The pattern runs on the unescaped text, while the element count comes from the parsed JSON.
    GroupOrderAnswer answer = ReadGroupOrders(UnescapeUnicode(text));
    // one record per element: an element the pattern does not read must not pass for "fewer orders"
    if (answer.records.size() != list->size())
        return {};
    answer.understood = true;
    return answer;
}

BuyerOrder ReadBuyerOrder(std::string_view text)
{
    BuyerOrder order;
    const auto json = nlohmann::json::parse(text, nullptr, false);
    const auto refusal = ReadPlatformRefusal(text);
    if (!json.is_object() || (refusal && refusal->verification))
        return order; // Failed
    // Any "true" anywhere in the body counts as success.
    if (text.find("true") == std::string_view::npos) {
        order.status = BuyerOrder::Status::NotLoggedIn;
        return order;
    }
    order.status = BuyerOrder::Status::Found;
    RegexMatcher matcher;
    // Only the first match of each key is taken; the spec has its escapes resolved, the order
    // number is kept as matched.
    if (matcher.Execute(R"re("spec":"(.*?)")re", text, false, true) && matcher.MatchCount() > 0)
        order.spec = UnescapeUnicode(matcher.SubMatchView(1, 1));
    if (matcher.Execute(R"re("orderSn":"(.*?)")re", text, false, true) && matcher.MatchCount() > 0)
        order.order_sn = matcher.SubMatch(1, 1);
    return order;
}

std::string ReadShopName(std::string_view text)
{
    return UnescapeUnicode(TextBetween(text, R"(mall_name":")", "\""));
}

std::string ReadMainPictureUrl(std::string_view text)
{
    RegexMatcher matcher;
    if (!matcher.Execute("#引号topGallery#引号:\\[#引号(.*?)#引号,", text, false, true, false, true)
        || matcher.MatchCount() < 1)
        return {};
    std::string url = matcher.SubMatch(1, 1);
    std::string plain;
    // Drops each backslash standing before a slash, so "\/\/a\/b.jpg" becomes "//a/b.jpg", which
    // then gets "https:" in front.
    for (std::size_t i = 0; i < url.size(); ++i) {
        if (url[i] == '\\' && i + 1 < url.size() && url[i + 1] == '/')
            continue;
        plain += url[i];
    }
    if (plain.rfind("//", 0) == 0)
        plain = "https:" + plain;
    return plain;
}

std::string HoursLeftText(long long expire, long long now)
{
    // tenths of an hour are 360 s; work on the magnitude so halves round away from zero
    const long long seconds = expire - now;
    // Negating through unsigned keeps the most negative long long from overflowing.
    const unsigned long long magnitude
        = seconds < 0 ? 0ULL - static_cast<unsigned long long>(seconds) : static_cast<unsigned long long>(seconds);
    unsigned long long tenths = magnitude / 360;
    // 5400 s gives 15 tenths, "1.5"; -1800 s gives "-0.5"; 7200 s gives "2"; 179 s gives "0",
    // while 180 s rounds up to "0.1".
    if ((magnitude % 360) * 2 >= 360)
        ++tenths;
    if (tenths == 0)
        return "0";
    std::string text = seconds < 0 ? "-" : "";
    text += std::to_string(tenths / 10);
    if (tenths % 10 != 0)
        text += "." + std::to_string(tenths % 10);
    return text;
}

} // namespace shangque
