#pragma once
// The flags and the lock that keep the keyword rank page and the promotion page's rank checks apart.
// One KeywordFinderGate lives for the process (AppContext holds it); both lookups are given it.
//   keywordLookupBusy   set while a lookup of the keyword rank page runs
//   promotedLookupBusy  set while a promotion-mode lookup runs
// KeywordFinderLock holds the gate's lock for one scope. Taking it waits, but gives up as soon as the
// job's stop token is set, and it is released on every way out of the scope, so a stopped lookup can
// never leave it held:
//
//   KeywordFinderLock lock(gate, stop);
//   if (!lock) return;            // stopped while waiting
//   ... read the pages of one keyword ...
#include "jobs/BusyFlag.h"

#include <chrono>
#include <mutex>
#include <stop_token>

namespace shangque {

struct KeywordFinderGate {
    BusyFlag keywordLookupBusy;
    BusyFlag promotedLookupBusy;
    std::timed_mutex finderLock;
};

class KeywordFinderLock {
public:
    KeywordFinderLock(KeywordFinderGate& gate, std::stop_token stop);
    KeywordFinderLock(const KeywordFinderLock&) = delete;
    KeywordFinderLock& operator=(const KeywordFinderLock&) = delete;

    bool Held() const { return m_lock.owns_lock(); }
    explicit operator bool() const { return Held(); }

private:
    std::unique_lock<std::timed_mutex> m_lock;
};

} // namespace shangque
