/*
 * Installs SIGINT and SIGTERM handlers that only count signals. A watcher thread polls the count
 * every 20 ms: one signal stops the instance's token, and two stop the process-wide second token
 * and end the thread. The destructor stops and joins the thread before it restores the previous
 * handlers.
 */
#include "StopSignals.h"

#include <chrono>
#include <csignal>
#include <mutex>

namespace shangque {

namespace {

volatile std::sig_atomic_t g_signalled = 0;
std::mutex g_secondMutex;
std::stop_source g_second; // renewed by every StopSignals
struct sigaction g_oldInt { };
struct sigaction g_oldTerm { };

void OnSignal(int)
{
    g_signalled = g_signalled + 1;
}

} // namespace

std::stop_token StopSignals::Second()
{
    std::lock_guard lock(g_secondMutex);
    return g_second.get_token();
}

StopSignals::StopSignals()
{
    g_signalled = 0;
    {
        std::lock_guard lock(g_secondMutex);
        // Each instance gets a fresh source, so a second token already stopped under an earlier
        // StopSignals does not end the new command's wait.
        g_second = std::stop_source();
    }
    struct sigaction action { };
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &g_oldInt);
    sigaction(SIGTERM, &action, &g_oldTerm);
    m_watch = std::jthread([this](std::stop_token own) {
        while (!own.stop_requested()) {
            const int signals = g_signalled;
            if (signals >= 1)
                m_source.request_stop();
            if (signals >= 2) {
                std::lock_guard lock(g_secondMutex);
                g_second.request_stop();
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
}

StopSignals::~StopSignals()
{
    m_watch.request_stop();
    m_watch.join();
    sigaction(SIGINT, &g_oldInt, nullptr);
    sigaction(SIGTERM, &g_oldTerm, nullptr);
}

} // namespace shangque
