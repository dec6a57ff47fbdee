/*
 * Applies PaceWatcher's result to a Qt timer: the interval changes only while the timer runs, any
 * alert goes through the context's AppNotifier, and the note comes back as a QString.
 */
#include "monitor/WatcherPace.h"

#include "frame/QtText.h"

#include <QTimer>

namespace shangque {

QString PaceWatcherTimer(AppContext& context, NotifyEventKind kind, WatchBackoff& backoff, QTimer& timer, bool refused,
    bool succeeded, const std::string& watcher, const std::string& reason)
{
    WatcherPace pace = PaceWatcher(backoff, refused, succeeded, watcher, reason);
    if (timer.isActive() && pace.pace.change_interval)
        timer.setInterval(static_cast<int>(pace.pace.next.count()));
    if (pace.alert)
        AppNotifier::Of(context).Post(kind, std::move(*pace.alert));
    return Q(pace.pace.note);
}

} // namespace shangque
