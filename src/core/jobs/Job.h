#pragma once
// One long operation on a worker thread with a stop token: a lookup, a scan, a monitoring pass.
// The page owns the Job; the work function checks the token between steps and waits only with
// Delay(…, stop), so Stop() ends it promptly. Threads are never killed: the destructor stops and
// joins. Each Start() gets a new generation number (JobGeneration) that the page attaches to the
// events the work reports, so events of an earlier run can be dropped.
//
//     m_job.Start([this, engine](std::stop_token stop, std::uint64_t generation) {
//         engine->Run(stop, [this, generation](Event e) { Post(generation, std::move(e)); });
//     });
//     ...
//     m_job.Stop();   // from the UI thread: sets the token, returns at once
#include "jobs/JobGeneration.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <stop_token>
#include <thread>
#include <utility>

namespace shangque {

class Job {
public:
    Job() = default;
    ~Job();
    Job(const Job&) = delete;
    Job& operator=(const Job&) = delete;

    // Starts work(stop_token, generation) on a new thread; the callable may be move-only. A run still
    // going is stopped; the new thread waits for it to end before the work begins, so two runs never
    // overlap and the caller (the UI thread) never waits. Returns the generation of the new run. Not to
    // be called from inside the job's own work.
    template <class Work> std::uint64_t Start(Work work)
    {
        std::jthread previous;
        const std::uint64_t generation = BeginRun(previous);
        m_thread = std::jthread([work = std::move(work), running = m_running, generation,
                                    previous = std::move(previous)](std::stop_token stop) mutable {
            if (previous.joinable())
                previous.join(); // its waits and its request end at once: it was stopped
            RunMarked(*running, [&] { work(stop, generation); });
        });
        return generation;
    }

    // Asks the running work to stop and makes its generation stale (so events still queued are
    // dropped); does not wait.
    void Stop();

    // Waits for the current run (and a stopped one before it) to end.
    void Join();

    // True from Start until the work function has returned.
    bool Running() const;

    // Generation of the latest Start; compare with the number carried by an event.
    bool IsCurrent(std::uint64_t generation) const { return m_generation.IsCurrent(generation); }

private:
    // Stops the current run and hands its thread over; marks the new run as running.
    std::uint64_t BeginRun(std::jthread& previous);

    // Runs the body and clears `running` however it ends; an exception ends the job quietly.
    template <class Body> static void RunMarked(std::atomic<bool>& running, Body&& body)
    {
        struct Done {
            std::atomic<bool>& flag;
            ~Done() { flag = false; }
        } done { running };
        try {
            body();
        } catch (...) {
            // failures are reported through the job's own events, never across threads
        }
    }

    JobGeneration m_generation;
    std::shared_ptr<std::atomic<bool>> m_running = std::make_shared<std::atomic<bool>>(false);
    std::jthread m_thread;
};

} // namespace shangque
