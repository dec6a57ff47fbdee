/*
 * Downloads pictures on a fixed set of jthreads and hands each one back on the UI thread. Load
 * queues a task under m_mutex and keeps its callback in m_callbacks. A worker takes the task,
 * fetches and decodes it, and posts Deliver back to the object's thread. CancelAll raises m_epoch
 * and forgets all callbacks, so results already in flight are dropped on arrival.
 */
#include "ranking/PictureLoader.h"

#include "web/HttpClient.h"

#include <QImage>
#include <QMetaObject>

namespace shangque {

PictureLoader::PictureLoader(int parallel, QObject* parent)
    : QObject(parent)
{
    // At least one worker runs even when parallel is zero or negative.
    for (int i = 0; i < std::max(1, parallel); ++i)
        m_workers.emplace_back([this](std::stop_token stop) { Work(stop); });
}

PictureLoader::~PictureLoader()
{
    for (std::jthread& worker : m_workers)
        worker.request_stop(); // aborts the fetch in flight, wakes the wait
    m_wake.notify_all();
    m_workers.clear(); // joins
}

void PictureLoader::Load(const QString& url, Done done)
{
    const std::string address = url.trimmed().toStdString();
    // Other addresses return before anything is queued or stored, so they never count in Pending
    // and never lead to idle.
    if (!address.starts_with("http://") && !address.starts_with("https://"))
        return;
    std::uint64_t id = 0;
    {
        std::lock_guard lock(m_mutex);
        id = ++m_nextId;
        m_queue.push_back({ id, m_epoch, address });
    }
    m_callbacks[id] = std::move(done);
    m_wake.notify_one();
}

void PictureLoader::CancelAll()
{
    {
        std::lock_guard lock(m_mutex);
        ++m_epoch;
        m_queue.clear();
    }
    const bool hadWork = !m_callbacks.empty();
    m_callbacks.clear();
    if (hadWork)
        emit idle();
}

void PictureLoader::Work(std::stop_token stop)
{
    while (!stop.stop_requested()) {
        Task task;
        {
            std::unique_lock lock(m_mutex);
            // The stop-aware wait returns false when stop is requested while the queue is empty,
            // and the worker ends.
            if (!m_wake.wait(lock, stop, [this] { return !m_queue.empty(); }))
                return;
            task = std::move(m_queue.front());
            m_queue.pop_front();
        }
        HttpRequest request;
        request.url = task.url;
        request.stop = stop;
        request.timeout_seconds = 20;
        request.max_body_bytes = 8u << 20; // a picture, not a download
        const std::string bytes = HttpClient::FetchEx(request);
        if (stop.stop_requested())
            return;
        QImage image;
        // A failed fetch, a status of 400 or above, or an undecodable body leaves the image null,
        // yet Deliver still runs so the request leaves Pending.
        if (!request.error.failed() && request.status < 400 && !bytes.empty())
            image.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size()));
        QMetaObject::invokeMethod(
            this, [this, id = task.id, epoch = task.epoch, image] { Deliver(id, epoch, image); }, Qt::QueuedConnection);
    }
}

void PictureLoader::Deliver(std::uint64_t id, std::uint64_t epoch, const QImage& image)
{
    {
        std::lock_guard lock(m_mutex);
        if (epoch != m_epoch)
            return; // emptied grid: CancelAll dropped its callback already
    }
    const auto found = m_callbacks.find(id);
    if (found == m_callbacks.end())
        return;
    Done done = std::move(found->second);
    m_callbacks.erase(found);
    // A null image uses up the callback without calling it, and removing the last callback emits
    // idle whether or not anything was shown.
    if (!image.isNull() && done)
        done(QPixmap::fromImage(image));
    if (m_callbacks.empty())
        emit idle();
}

} // namespace shangque
