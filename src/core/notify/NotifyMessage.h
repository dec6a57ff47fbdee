#pragma once
// One alert as it leaves the program: a short title (the desktop message's caption), the text that the
// group robots post, and the JSON object that a generic webhook receives. The builders below turn the
// events of the watchers and the rank tools into messages; personal data is masked on the way in, so
// no message ever holds a whole phone number or name.
//
//   AlertRow row;  row.order_sn = "201212-1"; row.goods_id = "880001"; row.amount = "12.9"; ...
//   NotifyMessage m = NewRefundsMessage({row});
//   m.text    -> "【商鹊】新退款申请 1 条\n1. 订单号 201212-1 宝贝id 880001 金额 12.9元 2026-12-13 10:00:00 买家 张* 138****5678"
//   notifier.Post(std::move(m));
#include "notify/AlertRules.h"

#include <string>
#include <vector>

namespace shangque {

enum class NotifyKind { GroupOrder, Refund, Competitor, RankDrop, Test, Batch, LimitRaiser, Refused };

// Stable name of a kind for the generic webhook's "event" field: "group_order", "refund", ...
const char* NotifyKindName(NotifyKind kind);

struct NotifyMessage {
    NotifyKind kind = NotifyKind::Test;
    std::string title;
    std::string text;
    std::string json; // the generic webhook's body (a JSON object)
    // The AlertMemory keys the message stands for (a watcher's new rows): when no channel delivers it,
    // they are forgotten again, so that the next pass alerts them once more.
    std::string memory_kind = {};
    std::vector<std::string> memory_keys = {};
};

// One new row of a watcher (a group order, a refund application). Empty fields are left out.
struct AlertRow {
    std::string goods_id = {};
    std::string amount = {}; // yuan, shortest decimal form
    std::string time = {}; // as the list shows it
    std::string buyer_name = {}; // whole: masked by the builder
    std::string buyer_phone = {}; // whole: masked by the builder
    std::string order_sn = {}; // refund: the order number, which the merchant needs to stop the parcel
    std::string group_order_id = {}; // group order: its id
    std::string hours_left = {}; // group order: hours until it expires
    std::string join_link = {}; // group order: the link to join it
};

// A competitor sample whose sales grew past the threshold.
struct CompetitorGrowth {
    std::string goods_id;
    std::string title;
    long long previous_sales = 0;
    long long sales = 0;
    std::string time;
};

NotifyMessage NewGroupOrdersMessage(const std::vector<AlertRow>& rows);
NotifyMessage NewRefundsMessage(const std::vector<AlertRow>& rows);
NotifyMessage CompetitorGrowthMessage(const std::vector<CompetitorGrowth>& samples);
NotifyMessage RankDropMessage(const std::vector<RankMove>& drops);
NotifyMessage TestMessage();
// A watcher that the platform refused (a verification demand, too many requests): what was refused, the
// platform's words and when the next check comes ("14:35").
NotifyMessage WatchRefusedMessage(const std::string& watcher, const std::string& reason, const std::string& next);

// The text cut at line ends into parts of at most `maxBytes` bytes each, in order; nothing is left out.
// A single line longer than that is cut at character boundaries. Parts after the first start with
// "（续k/n）" so that a reader sees they belong together.
std::vector<std::string> SplitText(const std::string& text, std::size_t maxBytes);

// Several messages as one (a robot's minute is full): the texts one after another, the titles joined;
// the webhook body lists the messages' bodies under "messages".
NotifyMessage BatchMessage(const std::vector<NotifyMessage>& messages);

} // namespace shangque
