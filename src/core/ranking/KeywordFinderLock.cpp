/*
 * Takes the gate's lock in short timed tries, so a stop request ends the wait.
 */
#include "ranking/KeywordFinderLock.h"

namespace shangque {

KeywordFinderLock::KeywordFinderLock(KeywordFinderGate& gate, std::stop_token stop)
    : m_lock(gate.finderLock, std::defer_lock)
{
    using namespace std::chrono_literals;
    while (!stop.stop_requested()) {
        // Each try waits at most 20 ms, so a stop is noticed within about that time; if stop is
        // set, the loop ends and the lock is left unheld.
        if (m_lock.try_lock_for(20ms))
            return;
    }
}

} // namespace shangque
