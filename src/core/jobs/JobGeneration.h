#pragma once
// A counter that tells current events from late ones. A page takes Next() when it starts (or stops)
// a job and tags the job's events with the number; on the UI thread an event whose number is no
// longer current belongs to a stopped or replaced run and is dropped. Thread-safe.
//
//     const auto generation = m_generation.Next();
//     ... on the UI thread: if (!m_generation.IsCurrent(event.generation)) return;
#include <atomic>
#include <cstdint>

namespace shangque {

class JobGeneration {
public:
    // Starts a new generation (making every earlier one stale) and returns it.
    std::uint64_t Next() { return m_current.fetch_add(1) + 1; }

    std::uint64_t Current() const { return m_current.load(); }

    bool IsCurrent(std::uint64_t generation) const { return generation == m_current.load(); }

private:
    std::atomic<std::uint64_t> m_current { 0 };
};

} // namespace shangque
