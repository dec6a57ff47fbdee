#pragma once
// "Running" flags that keep two actions from running at once (a rank lookup and a promotion check,
// two passes of one watcher). A flag is taken with TryAcquire or a BusyGuard and released by the
// guard whatever way the work ends; a guard can move into the worker that owns the work.
//
//     BusyGuard guard(m_lookupBusy);
//     if (!guard) { sink.Message("正在查询中"); return; }
//     m_job.Start([guard = std::move(guard)](std::stop_token stop, std::uint64_t) { ... });
#include <atomic>
#include <utility>

namespace shangque {

class BusyFlag {
public:
    BusyFlag() = default;
    BusyFlag(const BusyFlag&) = delete;
    BusyFlag& operator=(const BusyFlag&) = delete;

    // Sets the flag; false when it was already set.
    bool TryAcquire() { return !m_busy.exchange(true); }
    void Release() { m_busy = false; }
    bool IsBusy() const { return m_busy.load(); }

private:
    std::atomic<bool> m_busy { false };
};

// Takes a BusyFlag for its lifetime, if the flag was free. Movable, so the work can own it.
class BusyGuard {
public:
    BusyGuard() = default;
    explicit BusyGuard(BusyFlag& flag)
        : m_flag(flag.TryAcquire() ? &flag : nullptr)
    {
    }
    ~BusyGuard() { Release(); }
    BusyGuard(BusyGuard&& other) noexcept
        : m_flag(std::exchange(other.m_flag, nullptr))
    {
    }
    BusyGuard& operator=(BusyGuard&& other) noexcept
    {
        if (this != &other) {
            Release();
            m_flag = std::exchange(other.m_flag, nullptr);
        }
        return *this;
    }
    BusyGuard(const BusyGuard&) = delete;
    BusyGuard& operator=(const BusyGuard&) = delete;

    // True when this guard holds the flag.
    bool Acquired() const { return m_flag != nullptr; }
    explicit operator bool() const { return Acquired(); }

    // Gives the flag back early.
    void Release()
    {
        if (m_flag)
            m_flag->Release();
        m_flag = nullptr;
    }

private:
    BusyFlag* m_flag = nullptr;
};

} // namespace shangque
