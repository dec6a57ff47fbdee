/*
 * Builds the watchers' notify messages from the rows of one pass. Fresh asks AlertMemory which row
 * keys are new, and only those rows become AlertRows in a single message. Remembered tags that
 * message with the memory kind and its keys, so that ForgetUndelivered can return them to memory
 * when no channel delivers it. PaceWatcher wraps PaceAfterPass and attaches a refusal message
 * whenever the resulting pace asks for an alert.
 */
#include "notify/WatcherAlerts.h"

#include <set>

namespace shangque {

namespace {

// The rows whose key `memory` took as new, in order.
template <class Row, class Key>
std::vector<const Row*> Fresh(const std::vector<Row>& rows, const char* kind, AlertMemory& memory, long long now,
    Key key)
{
    std::vector<std::string> keys;
    for (const Row& row : rows)
        keys.push_back(key(row));
    // TakeNew records the keys it returns as taken at `now`, so a later pass no longer sees them
    // as new.
    const std::vector<std::string> taken = memory.TakeNew(kind, keys, now);
    // A set gives a quick lookup, and erasing from it is what drops the second row of a repeated
    // key.
    std::set<std::string> fresh(taken.begin(), taken.end());
    std::vector<const Row*> result;
    for (const Row& row : rows)
        if (fresh.erase(key(row)) != 0) // each key once, even when a pass lists it twice
            result.push_back(&row);
    return result;
}

// The message is taken by value and handed back with the memory kind and keys filled in.
NotifyMessage Remembered(NotifyMessage message, const char* kind, std::vector<std::string> keys)
{
    message.memory_kind = kind;
    message.memory_keys = std::move(keys);
    return message;
}

} // namespace

void ForgetUndelivered(AlertMemory& memory, const NotifyMessage& message)
{
    // A message with no memory kind carries no rows to give back.
    if (!message.memory_kind.empty())
        memory.Forget(message.memory_kind, message.memory_keys);
}

AlertRow GroupOrderAlertRow(const GroupOrderRow& row)
{
    AlertRow alert;
    alert.group_order_id = row.group_order_id;
    alert.goods_id = row.goods_id;
    alert.hours_left = row.hours_left;
    alert.join_link = row.join_link;
    alert.buyer_name = row.nickname;
    return alert;
}

AlertRow RefundAlertRow(const RefundRow& row)
{
    AlertRow alert;
    alert.order_sn = row.order_sn;
    alert.goods_id = row.goods_id;
    alert.amount = row.amount;
    alert.time = row.applied_time;
    alert.buyer_name = row.user_name;
    alert.buyer_phone = row.user_phone;
    return alert;
}

std::optional<NotifyMessage> GroupOrdersAlert(
    const std::vector<GroupOrderRow>& rows, AlertMemory& memory, long long now)
{
    std::vector<AlertRow> alerts;
    std::vector<std::string> keys;
    for (const GroupOrderRow* row :
        Fresh(rows, AlertMemory::kGroupOrder, memory, now, [](const GroupOrderRow& r) { return r.group_order_id; })) {
        alerts.push_back(GroupOrderAlertRow(*row));
        keys.push_back(row->group_order_id);
    }
    // Every row was alerted before, so nullopt keeps the caller from posting an empty message.
    if (alerts.empty())
        return std::nullopt;
    return Remembered(NewGroupOrdersMessage(alerts), AlertMemory::kGroupOrder, std::move(keys));
}

std::optional<NotifyMessage> RefundsAlert(const std::vector<RefundRow>& rows, AlertMemory& memory, long long now)
{
    std::vector<AlertRow> alerts;
    std::vector<std::string> keys;
    for (const RefundRow* row :
        Fresh(rows, AlertMemory::kRefund, memory, now, [](const RefundRow& r) { return r.order_sn; })) {
        alerts.push_back(RefundAlertRow(*row));
        keys.push_back(row->order_sn);
    }
    if (alerts.empty())
        return std::nullopt;
    return Remembered(NewRefundsMessage(alerts), AlertMemory::kRefund, std::move(keys));
}

WatcherPace PaceWatcher(
    WatchBackoff& backoff, bool refused, bool succeeded, const std::string& watcher, const std::string& reason)
{
    // next_clock from the pace goes into the refusal message, which is built only when pace.alert
    // is set.
    WatcherPace result { PaceAfterPass(backoff, refused, succeeded), std::nullopt };
    if (result.pace.alert)
        result.alert = WatchRefusedMessage(watcher, reason, result.pace.next_clock);
    return result;
}

} // namespace shangque
