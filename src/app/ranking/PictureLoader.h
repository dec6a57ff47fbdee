#pragma once
// Fetches the goods pictures of a result grid a few at a time on worker threads of its own, off the path of
// the lookup that produced the rows, so ranks appear at once and pictures follow. A picture that cannot be
// fetched or decoded is simply not delivered (its cell stays empty).
//
//   m_pictures = new PictureLoader(3, this);
//   m_pictures->Load(url, [grid, row](const QPixmap& picture) { grid->SetPicture(row, 1, picture); });
//   m_pictures->CancelAll();   // the grid was emptied: nothing queued or in flight is delivered any more
//
// Load, CancelAll and the callbacks run on the UI thread. Only http and https addresses are fetched.
#include <QObject>
#include <QPixmap>
#include <QString>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

class QImage;

namespace shangque {

class PictureLoader : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(const QPixmap& picture)>;

    explicit PictureLoader(int parallel = 3, QObject* parent = nullptr);
    ~PictureLoader() override;

    void Load(const QString& url, Done done);
    void CancelAll();
    // Pictures asked for and not yet delivered or dropped.
    int Pending() const { return static_cast<int>(m_callbacks.size()); }

signals:
    // The last pending picture was delivered or dropped.
    void idle();

private:
    struct Task {
        std::uint64_t id = 0;
        std::uint64_t epoch = 0;
        std::string url;
    };

    void Work(std::stop_token stop);
    void Deliver(std::uint64_t id, std::uint64_t epoch, const QImage& image);

    std::mutex m_mutex;
    std::condition_variable_any m_wake;
    std::deque<Task> m_queue;
    std::uint64_t m_epoch = 0; // guarded by m_mutex; raised by CancelAll
    std::uint64_t m_nextId = 0;
    std::map<std::uint64_t, Done> m_callbacks; // UI thread only
    std::vector<std::jthread> m_workers; // last: stopped and joined first
};

} // namespace shangque
