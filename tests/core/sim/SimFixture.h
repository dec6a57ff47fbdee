#pragma once
// One simulator for the whole test program (started on first use), and a fixture that leaves the
// process-wide state (faults, cookie store, proxy, hosts) clean after each test.
#include "PlatformSim.h"
#include "web/BrowserCookieStore.h"
#include "web/Hosts.h"
#include "web/ProxySettings.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace shangque::test {

inline PlatformSim& Sim()
{
    static PlatformSim* sim = [] {
        auto* s = new PlatformSim();
        s->Any("http://proxied\\.invalid/.*", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("via proxy", "text/plain");
        });
        if (!s->Start())
            ADD_FAILURE() << "simulator did not start";
        return s;
    }();
    return *sim;
}

class SimTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Sim().ClearFaults();
        Sim().ClearRequests();
        BrowserCookieStore::Instance().Clear();
    }
    void TearDown() override
    {
        Sim().ClearFaults();
        BrowserCookieStore::Instance().Clear();
        ProxySettings::Clear();
        Hosts::Reset();
    }
    static std::string Url(const std::string& path) { return Sim().BaseUrl() + path; }
    // The request as the echo endpoint saw it.
    static nlohmann::json Echoed(const std::string& body) { return nlohmann::json::parse(body, nullptr, false); }
};

} // namespace shangque::test
