#pragma once
// Runs a short piece of work on the shared worker pool and hands its result to the UI thread, but only
// while a context object still lives, so a closed window never receives a late result. For long or
// stoppable operations use a Job (jobs/Job.h) owned by the page instead.
//
//   RunInBackground(this, [id] { return LoadHistory(id); },
//                   [this](HistoryResult result) { Show(result); });
//
// The work must not touch widgets. Results are delivered in the order the works finish.
#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QThreadPool>
#include <type_traits>
#include <utility>

namespace shangque {

template <typename Work, typename Done> void RunInBackground(QObject* context, Work work, Done done)
{
    QPointer<QObject> guard(context);
    QThreadPool::globalInstance()->start([guard, work = std::move(work), done = std::move(done)]() mutable {
        using Result = std::invoke_result_t<Work&>;
        if constexpr (std::is_void_v<Result>) {
            work();
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [guard, done = std::move(done)]() mutable {
                    if (guard)
                        done();
                },
                Qt::QueuedConnection);
        } else {
            Result result = work();
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [guard, done = std::move(done), result = std::move(result)]() mutable {
                    if (guard)
                        done(std::move(result));
                },
                Qt::QueuedConnection);
        }
    });
}

// Called once the event loop has ended: drops works not started yet and waits up to `waitMs` for the
// running ones. False when some are still running (main() then ends the process without waiting longer;
// the settings are saved by then).
bool FinishBackgroundWork(int waitMs);

} // namespace shangque
