/*
 * Turns watcher and rank events into NotifyMessage values that carry the same content twice: a
 * text under the 【商鹊】 heading for robots and the desktop, and a JSON object with an "event" name
 * for generic webhooks. Names and phones pass through MaskName and MaskPhone before either form is
 * built. SplitText then cuts a text to a channel's byte limit at line ends. BatchMessage merges
 * several messages into one of kind Batch whose JSON lists the parts' own bodies.
 */
#include "notify/NotifyMessage.h"

#include "notify/Masking.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <string_view>

namespace shangque {

namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kHeading = "【商鹊】";

std::string Dump(const Json& json)
{
    // The replace handler keeps dump from throwing on invalid UTF-8 in scraped texts; bad bytes
    // become U+FFFD.
    return json.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// A message of `kind` whose text so far is the heading and the title.
NotifyMessage Headed(NotifyKind kind, const char* title)
{
    NotifyMessage message;
    message.kind = kind;
    message.title = title;
    message.text = std::string(kHeading) + title;
    return message;
}

// The message's JSON form: event, title and text, then its items under `itemsName`.
std::string JsonOf(const NotifyMessage& message, const char* itemsName, Json items)
{
    return Dump({ { "event", NotifyKindName(message.kind) }, { "title", message.title }, { "text", message.text },
        { itemsName, std::move(items) } });
}

NotifyMessage RowsMessage(NotifyKind kind, const char* title, const char* unit, const std::vector<AlertRow>& rows)
{
    NotifyMessage message = Headed(kind, title);
    // The count follows the title, e.g. three refunds give "【商鹊】新退款申请 3 条"; each row then adds one
    // numbered line.
    message.text += " " + std::to_string(rows.size()) + " " + unit;
    Json list = Json::array();
    int number = 0;
    for (const AlertRow& row : rows) {
        const std::string name = MaskName(row.buyer_name);
        const std::string phone = MaskPhone(row.buyer_phone);
        std::string line = "\n" + std::to_string(++number) + ".";
        if (!row.order_sn.empty())
            line += " 订单号 " + row.order_sn;
        if (!row.group_order_id.empty())
            line += " 开团单号 " + row.group_order_id;
        line += " 宝贝id " + row.goods_id;
        if (!row.amount.empty())
            line += " 金额 " + row.amount + "元";
        if (!row.hours_left.empty())
            line += " 剩余" + row.hours_left + "小时";
        if (!row.time.empty())
            line += " " + row.time;
        // The 买家 label appears once, and only when a masked name or phone remains.
        if (!name.empty() || !phone.empty())
            line += " 买家";
        if (!name.empty())
            line += " " + name;
        if (!phone.empty())
            line += " " + phone;
        if (!row.join_link.empty())
            line += " 参团链接 " + row.join_link;
        message.text += line;
        // These five keys are always present, even when empty. order_sn appears only when set, and
        // the three group-order fields are added together whenever group_order_id is set.
        Json item = { { "goods_id", row.goods_id }, { "amount", row.amount }, { "time", row.time },
            { "buyer_name", name }, { "buyer_phone", phone } };
        if (!row.order_sn.empty())
            item["order_sn"] = row.order_sn;
        if (!row.group_order_id.empty()) {
            item["group_order_id"] = row.group_order_id;
            item["hours_left"] = row.hours_left;
            item["join_link"] = row.join_link;
        }
        list.push_back(std::move(item));
    }
    message.json = JsonOf(message, "rows", std::move(list));
    return message;
}

// The longest prefix of `text` of at most `maxBytes` bytes that does not end inside a UTF-8 character.
std::size_t CharacterCut(std::string_view text, std::size_t maxBytes)
{
    if (text.size() <= maxBytes)
        return text.size();
    std::size_t end = maxBytes;
    // Steps back over continuation bytes (10xxxxxx) so the prefix stops before a character's lead
    // byte.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    // A walk back to 0 means the first character is longer than maxBytes; the cut then stays at
    // maxBytes (at least 1, at most the text size), so SplitText always removes something and its
    // loop ends.
    return end > 0 ? end : std::min<std::size_t>(text.size(), std::max<std::size_t>(maxBytes, 1));
}

std::string PlaceText(int place)
{
    // Zero or less stands for a goods id not found on the queried pages.
    return place > 0 ? "第" + std::to_string(place) + "名" : std::string("不在查询页内");
}

} // namespace

const char* NotifyKindName(NotifyKind kind)
{
    switch (kind) {
    case NotifyKind::GroupOrder:
        return "group_order";
    case NotifyKind::Refund:
        return "refund";
    case NotifyKind::Competitor:
        return "competitor";
    case NotifyKind::RankDrop:
        return "rank_drop";
    case NotifyKind::Test:
        return "test";
    case NotifyKind::LimitRaiser:
        return "limit_raiser";
    case NotifyKind::Batch:
        return "batch";
    case NotifyKind::Refused:
        return "refused";
    }
    return "test";
}

NotifyMessage NewGroupOrdersMessage(const std::vector<AlertRow>& rows)
{
    return RowsMessage(NotifyKind::GroupOrder, "新开团", "个", rows);
}

NotifyMessage NewRefundsMessage(const std::vector<AlertRow>& rows)
{
    return RowsMessage(NotifyKind::Refund, "新退款申请", "条", rows);
}

NotifyMessage CompetitorGrowthMessage(const std::vector<CompetitorGrowth>& samples)
{
    NotifyMessage message = Headed(NotifyKind::Competitor, "对手销量增长");
    Json list = Json::array();
    for (const CompetitorGrowth& sample : samples) {
        // Growth is derived here, e.g. sales 120 → 175 gives +55 in both the text and the JSON.
        const long long growth = sample.sales - sample.previous_sales;
        message.text += "\n宝贝id " + sample.goods_id + (sample.title.empty() ? "" : " " + sample.title) + " 销量 "
            + std::to_string(sample.previous_sales) + " → " + std::to_string(sample.sales) + "（+"
            + std::to_string(growth) + "）" + (sample.time.empty() ? "" : " " + sample.time);
        list.push_back(
            { { "goods_id", sample.goods_id }, { "title", sample.title }, { "previous_sales", sample.previous_sales },
                { "sales", sample.sales }, { "growth", growth }, { "time", sample.time } });
    }
    message.json = JsonOf(message, "samples", std::move(list));
    return message;
}

NotifyMessage RankDropMessage(const std::vector<RankMove>& drops)
{
    NotifyMessage message = Headed(NotifyKind::RankDrop, "排名下降");
    Json list = Json::array();
    for (const RankMove& move : drops) {
        message.text += "\n" + move.source + "「" + move.where + "」宝贝id " + move.goods_id + "："
            + PlaceText(move.previous) + " → " + PlaceText(move.current);
        // No drop size is shown when the item fell off the pages, since current is then no place;
        // e.g. 3 → 8 prints （↓5）.
        if (move.current > 0)
            message.text += "（↓" + std::to_string(move.current - move.previous) + "）";
        list.push_back({ { "source", move.source }, { "goods_id", move.goods_id }, { "where", move.where },
            { "previous", move.previous }, { "current", move.current } });
    }
    message.json = JsonOf(message, "drops", std::move(list));
    return message;
}

NotifyMessage TestMessage()
{
    NotifyMessage message = Headed(NotifyKind::Test, "测试消息");
    message.text += "：提醒已接通，开团、退款、对手销量和排名变化会发到这里。";
    message.json
        = Dump({ { "event", NotifyKindName(message.kind) }, { "title", message.title }, { "text", message.text } });
    return message;
}

NotifyMessage WatchRefusedMessage(const std::string& watcher, const std::string& reason, const std::string& next)
{
    NotifyMessage message = Headed(NotifyKind::Refused, "平台要求验证");
    message.text += "\n" + watcher + "：" + reason + "\n已放慢检查，下次检查 " + next
        + "；如需立即恢复，请在电脑上打开拼多多完成验证。";
    message.json = Dump({ { "event", NotifyKindName(message.kind) }, { "title", message.title },
        { "text", message.text }, { "watcher", watcher }, { "reason", reason }, { "next_check", next } });
    return message;
}

std::vector<std::string> SplitText(const std::string& text, std::size_t maxBytes)
{
    // A zero limit means no limit: the text comes back whole as one part.
    if (text.size() <= maxBytes || maxBytes == 0)
        return { text };
    // room for the continuation mark of a later part ("（续99/99）" and a line break)
    const std::size_t mark = std::string("（续99999/99999）\n").size();
    // The mark is 21 bytes, and parts are marked only when the limit exceeds 42. E.g. 2048 leaves
    // 2027 bytes of text per part, keeping room for the prefix added later.
    const bool marked = maxBytes > 2 * mark;
    const std::size_t room = marked ? maxBytes - mark : maxBytes;
    std::vector<std::string> parts;
    std::string_view rest = text;
    while (!rest.empty()) {
        if (rest.size() <= room) {
            parts.emplace_back(rest);
            break;
        }
        // the last line end that fits; a line that does not fit alone is cut between characters
        std::size_t cut = rest.substr(0, room + 1).rfind('\n');
        std::size_t skip = 1;
        if (cut == std::string_view::npos || cut == 0) {
            cut = CharacterCut(rest, room);
            skip = 0;
        }
        parts.emplace_back(rest.substr(0, cut));
        rest.remove_prefix(cut + skip);
    }
    // Marks are added once the count is known; the first part stays unmarked, so index 1 reads
    // （续2/n）.
    if (marked && parts.size() > 1)
        for (std::size_t k = 1; k < parts.size(); ++k)
            parts[k] = "（续" + std::to_string(k + 1) + "/" + std::to_string(parts.size()) + "）\n" + parts[k];
    return parts;
}

NotifyMessage BatchMessage(const std::vector<NotifyMessage>& messages)
{
    // A lone message passes through unchanged, keeping its own kind and JSON.
    if (messages.size() == 1)
        return messages.front();
    NotifyMessage batch;
    batch.kind = NotifyKind::Batch;
    Json list = Json::array();
    for (const NotifyMessage& message : messages) {
        // Titles are joined with 、 without repeats, e.g. 新开团, 新退款申请, 新开团 give 新开团、新退款申请; the check
        // is a substring search on the joined title.
        if (batch.title.find(message.title) == std::string::npos)
            batch.title += (batch.title.empty() ? "" : "、") + message.title;
        if (!batch.text.empty())
            batch.text += "\n\n";
        batch.text += message.text;
        // Each part's body is parsed back so the list holds objects rather than strings; parsing
        // does not throw.
        list.push_back(Json::parse(message.json, nullptr, false));
    }
    batch.json = JsonOf(batch, "messages", std::move(list));
    return batch;
}

} // namespace shangque
