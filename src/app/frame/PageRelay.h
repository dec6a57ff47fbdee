#pragma once
// The base of a page's relay when its engine reports through a sink and the page runs it as a Job: the
// sink's calls become closures over the page, posted on the worker and applied on the UI thread in
// batches (UiEventQueue). Every run gets a new relay; a batch is applied only while its relay is still the
// page's current one and its run is still the job's current run, so a stopped or replaced run leaves the
// page alone.
//
//   class OrderPage::Relay : public PendingOrdersSink, public PageRelay<OrderPage> {
//       explicit Relay(OrderPage* page) : PageRelay(page, [page, this] { page->Flush(this); }) {}
//       void RowAdded(const PendingOrderRow& row) override { Post([...](OrderPage* page) { ... }); }
//   };
//   m_relay = relay; relay->generation = m_job.Start(...);   // UI thread: before any batch is applied
//   void OrderPage::Flush(const Relay* relay) { Relay::ApplyIfCurrent(this, relay, m_relay, m_job); }
#include "frame/UiEventQueue.h"
#include "jobs/Job.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace shangque {

template <typename Page> class PageRelay {
public:
    using Event = std::function<void(Page*)>;

    // `flush` runs on the page's thread after the first event of a batch; it calls ApplyIfCurrent.
    PageRelay(Page* page, std::function<void()> flush)
        : m_queue(page, std::move(flush))
    {
    }

    std::uint64_t generation = 0; // UI thread: set once the job has started

    // UI thread: applies the events that have arrived to `page` when `flushed` (which may be gone by now)
    // is the page's `current` relay and its run the job's current one.
    template <typename Relay>
    static void ApplyIfCurrent(Page* page, const Relay* flushed, const std::shared_ptr<Relay>& current, const Job& job)
    {
        if (!current || flushed != current.get() || !job.IsCurrent(current->generation))
            return;
        std::shared_ptr<Relay> keep = current; // an event may start another run and replace the page's relay
        for (Event& event : keep->m_queue.Take())
            event(page);
    }

protected:
    // Any thread: the sink's calls post their closures here.
    void Post(Event event) { m_queue.Post(std::move(event)); }

private:
    UiEventQueue<Event> m_queue;
};

} // namespace shangque
