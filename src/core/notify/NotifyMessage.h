#pragma once
// One alert as it leaves the program: a short title (the desktop message's caption), the text that the
// group robots post, and the JSON object that a generic webhook receives. The builders below turn the
// events of the watchers and the rank tools into messages; personal data is masked on the way in, so
// no message ever holds a whole phone number or name.
//
//   NotifyMessage m = NewRefundsMessage({{"880001", "12.9", "2026-12-13 10:00:00", "张三", "13812345678"}});
//   m.text    -> "【商鹊】新退款申请 1 条\n1. 宝贝id 880001 金额 12.9元 2026-12-13 10:00:00 买家 张* 138****5678"
//   notifier.Post(std::move(m));
#include "notify/AlertRules.h"

#include <string>
#include <vector>

namespace shangque {

enum class NotifyKind { GroupOrder, Refund, Competitor, RankDrop, Test, Batch };

// Stable name of a kind for the generic webhook's "event" field: "group_order", "refund", ...
const char* NotifyKindName(NotifyKind kind);

struct NotifyMessage {
    NotifyKind kind = NotifyKind::Test;
    std::string title;
    std::string text;
    std::string json; // the generic webhook's body (a JSON object)
};

// One new row of a watcher (a group order, a refund application). Empty fields are left out.
struct AlertRow {
    std::string goods_id = {};
    std::string amount = {}; // yuan, shortest decimal form
    std::string time = {}; // as the list shows it
    std::string buyer_name = {}; // whole: masked by the builder
    std::string buyer_phone = {}; // whole: masked by the builder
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

// Several messages as one (a robot's minute is full): the texts one after another, the titles joined;
// the webhook body lists the messages' bodies under "messages".
NotifyMessage BatchMessage(const std::vector<NotifyMessage>& messages);

} // namespace shangque
