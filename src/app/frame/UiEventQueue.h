#pragma once
// Hands events from a worker to the UI thread in batches. Post() may be called on any thread; the first
// event put into an empty queue schedules one call of `deliver` on the receiver's thread, which then
// takes every event that has arrived by then with Take(). A destroyed receiver gets no call.
//
//     UiEventQueue<Event> m_queue { page, [page, generation] { page->Flush(generation); } };
#include <QMetaObject>
#include <QObject>

#include <functional>
#include <mutex>
#include <utility>
#include <vector>

namespace shangque {

template <typename Event>
class UiEventQueue {
public:
    UiEventQueue(QObject* receiver, std::function<void()> deliver)
        : m_receiver(receiver)
        , m_deliver(std::move(deliver))
    {
    }

    void Post(Event event)
    {
        bool first = false;
        {
            std::lock_guard lock(m_mutex);
            first = m_pending.empty();
            m_pending.push_back(std::move(event));
        }
        if (first)
            QMetaObject::invokeMethod(m_receiver, m_deliver, Qt::QueuedConnection);
    }

    std::vector<Event> Take()
    {
        std::lock_guard lock(m_mutex);
        return std::exchange(m_pending, {});
    }

private:
    QObject* m_receiver;
    std::function<void()> m_deliver;
    std::mutex m_mutex;
    std::vector<Event> m_pending;
};

} // namespace shangque
