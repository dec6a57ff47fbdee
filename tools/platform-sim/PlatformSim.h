#pragma once
// A local stand-in for every host of the platform and the outside services, for tests and demo runs.
// One HTTP server on 127.0.0.1 and a port chosen by the system serves all host keys (their paths
// differ), with deterministic data and switchable faults.
//
//   PlatformSim sim;                       // standard routes of every tool are registered here
//   sim.Get("/extra", handler);            // a test's own route: register before Start()
//   ASSERT_TRUE(sim.Start());
//   Hosts::Override("public_api", sim.BaseUrl());
//   sim.SetFault("/v3/goods", {SimFaultKind::Http500});
//   ...
//   sim.Stop();                            // also done by the destructor
//
// Each tool adds its endpoints in a file of its own (SimSearch.cpp with RegisterSearchRoutes) and one
// line in SimRoutes.cpp. Handlers run on the server's worker threads and must be thread-safe.
#include "SimFault.h"

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace shangque {

using SimHandler = std::function<void(const httplib::Request&, httplib::Response&)>;

// One request as the simulator saw it (the last few hundred are kept).
struct SimRequestRecord {
    std::string method;
    std::string path; // decoded path without query
    std::string target; // the request target as sent
    std::multimap<std::string, std::string> params;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    int remote_port = -1; // the client's port: equal ports mean one reused connection

    // First value of a header (name compared ignoring case); "" when absent.
    std::string Header(const std::string& name) const;
    // Number of header lines with that name.
    int HeaderCount(const std::string& name) const;
};

class PlatformSim {
public:
    explicit PlatformSim(bool registerStandardRoutes = true);
    ~PlatformSim();
    PlatformSim(const PlatformSim&) = delete;
    PlatformSim& operator=(const PlatformSim&) = delete;

    // Binds 127.0.0.1 (or `host`) on a free port and serves on a thread of its own. False when no
    // port could be bound.
    bool Start(const std::string& host = "127.0.0.1");
    // The same on a fixed port (demo runs); false when it is taken.
    bool StartOnPort(int port, const std::string& host = "127.0.0.1");
    void Stop();
    bool IsRunning() const { return m_running; }
    int Port() const { return m_port; }
    std::string BaseUrl() const;

    // Routes; the pattern is a regular expression over the decoded path. Register before Start().
    void Get(const std::string& pattern, SimHandler handler);
    void Post(const std::string& pattern, SimHandler handler);
    // GET, POST, HEAD, PUT and DELETE on one handler.
    void Any(const std::string& pattern, SimHandler handler);

    // Faults by path prefix (the longest matching prefix wins); settable at any time.
    void SetFault(const std::string& prefix, SimFault fault);
    void ClearFault(const std::string& prefix);
    void ClearFaults();

    std::vector<SimRequestRecord> Requests() const;
    std::vector<SimRequestRecord> RequestsTo(const std::string& path) const;
    void ClearRequests();

    // Waits up to `duration`; false when the simulator is stopping (handlers should then give up).
    bool Wait(std::chrono::milliseconds duration);

    httplib::Server& server() { return *m_server; }

private:
    void Dispatch(const httplib::Request& request, httplib::Response& response, const SimHandler& handler);
    void Record(const httplib::Request& request);
    bool FindFault(const httplib::Request& request, SimFault& fault);
    void PlayFault(
        const SimFault& fault, const httplib::Request& request, httplib::Response& response, const SimHandler& handler);
    SimHandler Wrap(SimHandler handler);
    void RegisterAdminRoutes();
    bool Listen(int port, const std::string& host);

    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    std::atomic<bool> m_running { false };
    int m_port = 0;
    std::string m_host;

    mutable std::mutex m_mutex; // guards faults, requests and the stop flag
    std::condition_variable m_wake;
    bool m_stopping = false;
    std::map<std::string, SimFault> m_faults;
    std::vector<SimRequestRecord> m_requests;
};

} // namespace shangque
