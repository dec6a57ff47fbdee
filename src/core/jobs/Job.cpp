/*
 * Stopping, joining and handing over the worker thread for Job; each Stop and each BeginRun
 * advances the generation, so events from earlier runs read as stale.
 */
#include "jobs/Job.h"

namespace shangque {

Job::~Job()
{
    Stop();
    if (m_thread.joinable() && m_thread.get_id() == std::this_thread::get_id()) {
        m_thread.detach(); // destroyed by its own work: the thread ends right after
    }
    Join();
}

std::uint64_t Job::BeginRun(std::jthread& previous)
{
    Stop();
    previous = std::move(m_thread);
    // A fresh flag for each run: the old run's lambda holds its own flag, so its ending cannot
    // clear the new run's.
    m_running = std::make_shared<std::atomic<bool>>(true);
    return m_generation.Next();
}

void Job::Stop()
{
    if (m_thread.joinable())
        m_thread.request_stop();
    m_generation.Next();
}

void Job::Join()
{
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
        m_thread.join();
}

bool Job::Running() const
{
    return m_running->load();
}

} // namespace shangque
