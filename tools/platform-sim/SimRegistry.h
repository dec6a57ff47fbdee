#pragma once
// The state of one simulated tool per simulator, for the tools whose routes keep state (orders, parcels,
// plans, ...): Of() finds a simulator's state and makes it at first use; Put() hands a simulator new
// state when it registers its routes, so one made at the address of an earlier one starts afresh.
//
//     SimRegistry<SimOrders> g_registry;
//     SimOrders& SimOrders::Of(PlatformSim& sim) { return g_registry.Of(sim); }
#include <map>
#include <memory>
#include <mutex>

namespace shangque {

class PlatformSim;

template <typename State> class SimRegistry {
public:
    State& Of(const PlatformSim& sim)
    {
        std::lock_guard lock(m_mutex);
        auto& slot = m_states[&sim];
        if (!slot)
            slot = std::make_shared<State>();
        return *slot;
    }

    void Put(const PlatformSim& sim, std::shared_ptr<State> state)
    {
        std::lock_guard lock(m_mutex);
        m_states[&sim] = std::move(state);
    }

private:
    std::mutex m_mutex;
    std::map<const PlatformSim*, std::shared_ptr<State>> m_states;
};

} // namespace shangque
