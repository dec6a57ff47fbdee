#pragma once
// The shared setup of every test that talks to the simulator: one simulator per test program,
// started on first use, and a fixture that points the platform's hosts at it for each test and puts
// the process-wide state (hosts, faults, recorded requests, the cookie store) back afterwards.
//
//     class GroupOrderTest : public shangque::test::SimHostsTest {};
//     TEST_F(GroupOrderTest, Finds) { sim().SetFault("/api", Fault(SimFaultKind::Http500)); ... }
//
// Fixtures that already have a base of their own (the widget tests) call PointHostsAtSim() and
// ReleaseSimHosts() from their SetUp and TearDown instead; a test that needs a simulator of its own
// starts it with StartOwnSim().
//
// Header-only, so that only test programs that link the simulator (shangque_sim) include it.
#include "PlatformSim.h"
#include "SimFaults.h"
#include "web/BrowserCookieStore.h"
#include "web/Hosts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace shangque::test {

// The test program's one simulator; a failed start fails the test that asked for it.
inline PlatformSim& SharedSim()
{
    static PlatformSim* sim = [] {
        auto* started = new PlatformSim();
        if (!started->Start())
            ADD_FAILURE() << "simulator did not start";
        return started;
    }();
    return *sim;
}

// Starts a simulator that one test owns, for tests that want a fresh one each time. Its stop waits
// for kept-alive connections, so they close after a second of silence.
inline bool StartOwnSim(PlatformSim& sim)
{
    sim.server().set_keep_alive_timeout(1);
    return sim.Start();
}

// Points these host keys (and only these) at the shared simulator, with no faults, no recorded
// requests and an empty cookie store.
inline void PointHostsAtSim(const std::vector<std::string>& keys)
{
    Hosts::Reset();
    for (const std::string& key : keys)
        Hosts::Override(key, SharedSim().BaseUrl());
    SharedSim().ClearFaults();
    SharedSim().ClearRequests();
    BrowserCookieStore::Instance().Clear();
}

// Puts back what PointHostsAtSim() and the test changed: faults, the cookie store and the hosts.
inline void ReleaseSimHosts()
{
    SharedSim().ClearFaults();
    BrowserCookieStore::Instance().Clear();
    Hosts::Reset();
}

class SimHostsTest : public ::testing::Test {
protected:
    // Every host key points at the simulator unless a fixture narrows the list.
    virtual std::vector<std::string> SimHostKeys() const { return Hosts::Keys(); }

    void SetUp() override { PointHostsAtSim(SimHostKeys()); }
    void TearDown() override { ReleaseSimHosts(); }

    static PlatformSim& sim() { return SharedSim(); }
};

} // namespace shangque::test
