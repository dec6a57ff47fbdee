#include "StopSignals.h"

#include <chrono>
#include <csignal>

namespace shangque {

namespace {

volatile std::sig_atomic_t g_signalled = 0;
struct sigaction g_oldInt { };
struct sigaction g_oldTerm { };

void OnSignal(int)
{
    g_signalled = 1;
}

} // namespace

StopSignals::StopSignals()
{
    g_signalled = 0;
    struct sigaction action { };
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &g_oldInt);
    sigaction(SIGTERM, &action, &g_oldTerm);
    m_watch = std::jthread([this](std::stop_token own) {
        while (!own.stop_requested()) {
            if (g_signalled) {
                m_source.request_stop();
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
