#pragma once
// The alerts of the two watchers' passes, shared by the window and the CLI: only the group orders and
// refund applications that were never alerted before (AlertMemory), as one message with what the
// merchant needs to act on them from the phone — the order number of a refund, the group-order id, hours
// left and join link of a group order. Buyers' data is masked by the message builders.
//
//   AlertMemory memory;
//   if (auto message = RefundsAlert(passRows, memory, AlertClockNow())) notifier.Post(std::move(*message));
//   ... the notifier's listener: void Undelivered(const NotifyMessage& m) { ForgetUndelivered(memory, m); }
//
// The rows count as alerted when the message is posted, so that a pass during its delivery does not send
// them twice; a message that finally reached no channel gives them back.
#include "monitor/AfterSalesWatcher.h"
#include "monitor/GroupOrderWatcher.h"
#include "monitor/RefusalPace.h"
#include "notify/AlertMemory.h"
#include "notify/NotifyMessage.h"

#include <optional>
#include <vector>

namespace shangque {

AlertRow GroupOrderAlertRow(const GroupOrderRow& row);
AlertRow RefundAlertRow(const RefundRow& row);

// The cycle's group orders not alerted before, as one message; nullopt when every one was.
std::optional<NotifyMessage> GroupOrdersAlert(
    const std::vector<GroupOrderRow>& rows, AlertMemory& memory, long long now);
// The pass's refund applications not alerted before, as one message; nullopt when every one was.
std::optional<NotifyMessage> RefundsAlert(const std::vector<RefundRow>& rows, AlertMemory& memory, long long now);

// A message that no channel delivered (NotifyListener::Undelivered): the rows it stood for count as not
// alerted again, so that the next pass sends them.
void ForgetUndelivered(AlertMemory& memory, const NotifyMessage& message);

// The pace after a watcher's pass (PaceAfterPass) and, on the first refusal since the last good pass, the
// one alert that says so: `watcher` names what was refused ("新退款提醒"), `reason` is the platform's words.
struct WatcherPace {
    RefusalPace pace;
    std::optional<NotifyMessage> alert;
};
WatcherPace PaceWatcher(
    WatchBackoff& backoff, bool refused, bool succeeded, const std::string& watcher, const std::string& reason);

} // namespace shangque
