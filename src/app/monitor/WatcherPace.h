#pragma once
// The pace of a page's watcher after each pass, shared by "开团提醒" and "新退款提醒": the repeating timer
// takes the next wait when it changes (under the platform's refusals, and back after them), and the first
// refusal since the last good pass sends one alert through the merchant's channels.
//
//   const QString note = PaceWatcherTimer(m_context, NotifyEventKind::Refunds, m_backoff, *m_timer,
//       finished->refused, finished->completed, "新退款提醒", finished->message);
//   if (!note.isEmpty()) lines << note;   // "平台要求验证，下次检查 HH:MM"
#include "jobs/WatchBackoff.h"
#include "notify/AppNotifier.h"

#include <QString>

#include <string>

class QTimer;

namespace shangque {

struct AppContext;

// Returns the status line's note of a refused pass, "" otherwise. A stopped timer stays stopped.
QString PaceWatcherTimer(AppContext& context, NotifyEventKind kind, WatchBackoff& backoff, QTimer& timer, bool refused,
    bool succeeded, const std::string& watcher, const std::string& reason);

} // namespace shangque
