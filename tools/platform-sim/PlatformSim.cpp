#include "PlatformSim.h"

#include "SimRoutes.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <cctype>

namespace shangque {

namespace {

// When 500 records are kept, the oldest 250 are dropped before the next one is added.
constexpr std::size_t kKeptRequests = 500;
constexpr std::size_t kServerThreads = 48;
constexpr const char* kAdminPrefix = "/__sim/";

bool SameName(const std::string& a, const std::string& b)
{
    // This compares two strings ignoring ASCII case, so header lookups match however the client
    // spelled the name.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

std::string GarbageBytes()
{
    std::string bytes;
    // Produces 600 bytes from a fixed formula, so every garbage answer is the same.
    for (int i = 0; i < 600; ++i)
        bytes.push_back(static_cast<char>((i * 37 + 11) & 0xFF));
    return bytes;
}

} // namespace

// Returns the value of the first header with that name, ignoring case. An empty result does not
// tell a missing header from an empty one.
std::string SimRequestRecord::Header(const std::string& name) const
{
    for (const auto& [n, v] : headers)
        if (SameName(n, name))
            return v;
    return {};
}

// Counts every header with that name, ignoring case, so a test can see a header that was sent more
// than once.
int SimRequestRecord::HeaderCount(const std::string& name) const
{
    return static_cast<int>(std::count_if(
        headers.begin(), headers.end(), [&](const auto& header) { return SameName(header.first, name); }));
}

PlatformSim::PlatformSim(bool registerStandardRoutes)
    : m_server(std::make_unique<httplib::Server>())
{
    m_server->set_keep_alive_max_count(1000);
    // Short idle time-out: a stop waits for idle kept-alive connections to time out.
    m_server->set_keep_alive_timeout(1);
    m_server->set_tcp_nodelay(true); // answers go out at once on kept-alive connections
    // Kept-alive connections and slow or time-out faults each hold a server thread: keep plenty.
    m_server->new_task_queue = [] { return new httplib::ThreadPool(kServerThreads); };
    // The admin routes are always present, even when the standard routes are left out.
    RegisterAdminRoutes();
    if (registerStandardRoutes)
        RegisterAllRoutes(*this);
}

PlatformSim::~PlatformSim()
{
    Stop();
}

// Port 0 asks the system for any free port; the chosen port is then available through BaseUrl.
bool PlatformSim::Start(const std::string& host)
{
    return Listen(0, host);
}

bool PlatformSim::StartOnPort(int port, const std::string& host)
{
    return Listen(port, host);
}

bool PlatformSim::Listen(int fixedPort, const std::string& host)
{
    // A second start returns true without binding again, even if the host differs.
    if (m_running)
        return true;
    {
        std::lock_guard lock(m_mutex);
        // Clearing the flag here lets a simulator restarted after Stop wait properly again;
        // otherwise every Wait would return at once.
        m_stopping = false;
    }
    int port = fixedPort;
    if (fixedPort > 0) {
        if (!m_server->bind_to_port(host, fixedPort))
            return false;
    } else {
        port = m_server->bind_to_any_port(host);
    }
    // This catches a failed bind_to_any_port. A fixed port that failed to bind has already
    // returned above.
    if (port <= 0)
        return false;
    m_host = host;
    m_port = port;
    m_running = true;
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    // A stop before the server loop runs would be lost (the server ignores it) and the join would
    // hang: wait until it is listening.
    for (int i = 0; i < 5000 && !m_server->is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // This is true even if the loop above gave up after about 5000 one-millisecond sleeps.
    return true;
}

void PlatformSim::Stop()
{
    {
        std::lock_guard lock(m_mutex);
        // The flag is set under the lock before notify_all, so a Wait entering now sees it. It
        // stays set until the next Listen, so later Waits return at once.
        m_stopping = true;
    }
    m_wake.notify_all();
    // A simulator that never started has no thread, so there is no server to stop and nothing to
    // join.
    if (m_thread.joinable()) {
        m_server->stop();
        m_thread.join();
    }
    m_running = false;
}

std::string PlatformSim::BaseUrl() const
{
    return "http://" + m_host + ":" + std::to_string(m_port);
}

SimHandler PlatformSim::Wrap(SimHandler handler)
{
    // The wrapper owns the handler and captures this, so the simulator must outlive its server's
    // routes.
    return [this, handler = std::move(handler)](
               const httplib::Request& request, httplib::Response& response) { Dispatch(request, response, handler); };
}

void PlatformSim::Get(const std::string& pattern, SimHandler handler)
{
    m_server->Get(pattern, Wrap(std::move(handler)));
}

void PlatformSim::Post(const std::string& pattern, SimHandler handler)
{
    m_server->Post(pattern, Wrap(std::move(handler)));
}

void PlatformSim::Any(const std::string& pattern, SimHandler handler)
{
    // One wrapped handler serves all four methods, so each of them is recorded and faulted in the
    // same way.
    SimHandler wrapped = Wrap(std::move(handler));
    m_server->Get(pattern, wrapped); // also serves HEAD
    m_server->Post(pattern, wrapped);
    m_server->Put(pattern, wrapped);
    m_server->Delete(pattern, wrapped);
}

void PlatformSim::SetFault(const std::string& prefix, SimFault fault)
{
    std::lock_guard lock(m_mutex);
    // Each prefix holds one fault; a new SetFault replaces it, and kind None removes it.
    if (fault.kind == SimFaultKind::None)
        m_faults.erase(prefix);
    else
        m_faults[prefix] = std::move(fault);
}

void PlatformSim::ClearFault(const std::string& prefix)
{
    std::lock_guard lock(m_mutex);
    m_faults.erase(prefix);
}

void PlatformSim::ClearFaults()
{
    std::lock_guard lock(m_mutex);
    m_faults.clear();
}

std::vector<SimRequestRecord> PlatformSim::Requests() const
{
    std::lock_guard lock(m_mutex);
    // This returns a copy taken under the lock, so server threads can keep recording while the
    // test reads.
    return m_requests;
}

std::vector<SimRequestRecord> PlatformSim::RequestsTo(const std::string& path) const
{
    std::lock_guard lock(m_mutex);
    std::vector<SimRequestRecord> matching;
    for (const auto& record : m_requests)
        if (record.path == path)
            matching.push_back(record);
    return matching;
}

void PlatformSim::ClearRequests()
{
    std::lock_guard lock(m_mutex);
    m_requests.clear();
}

bool PlatformSim::Wait(std::chrono::milliseconds duration)
{
    std::unique_lock lock(m_mutex);
    // Returns true when the full duration passed, and false when Stop woke it early.
    return !m_wake.wait_for(lock, duration, [this] { return m_stopping; });
}

void PlatformSim::Record(const httplib::Request& request)
{
    SimRequestRecord record;
    record.method = request.method;
    record.path = request.path;
    record.target = request.target;
    record.params = { request.params.begin(), request.params.end() };
    // The address headers that httplib adds are dropped, so a record holds only what the client
    // sent.
    for (const auto& [name, value] : request.headers)
        if (name != "REMOTE_ADDR" && name != "REMOTE_PORT" && name != "LOCAL_ADDR" && name != "LOCAL_PORT")
            record.headers.emplace_back(name, value);
    record.body = request.body;
    record.remote_port = request.remote_port;
    std::lock_guard lock(m_mutex);
    if (m_requests.size() >= kKeptRequests)
        m_requests.erase(m_requests.begin(), m_requests.begin() + kKeptRequests / 2);
    m_requests.push_back(std::move(record));
}

bool PlatformSim::FindFault(const httplib::Request& request, SimFault& fault)
{
    std::lock_guard lock(m_mutex);
    // The query is taken from the raw target, so candidate.query is matched against the undecoded
    // query string.
    const std::size_t mark = request.target.find('?');
    const std::string query = mark == std::string::npos ? std::string() : request.target.substr(mark + 1);
    std::size_t best = 0;
    auto chosen = m_faults.end();
    for (auto it = m_faults.begin(); it != m_faults.end(); ++it) {
        const auto& [prefix, candidate] = *it;
        if (!candidate.query.empty() && query.find(candidate.query) == std::string::npos)
            continue;
        // The longest matching prefix wins. With faults on "/api" and "/api/goods", a request to
        // /api/goods/list gets the second one.
        if (request.path.rfind(prefix, 0) == 0 && (chosen == m_faults.end() || prefix.size() > best)) {
            chosen = it;
            best = prefix.size();
        }
    }
    if (chosen == m_faults.end())
        return false;
    fault = chosen->second;
    // A count of 0 or less plays forever. A count of 2 plays on two requests, and the fault is
    // erased after the second.
    if (chosen->second.times > 0 && --chosen->second.times == 0)
        m_faults.erase(chosen); // a counted fault has played its last time
    return true;
}

void PlatformSim::Dispatch(const httplib::Request& request, httplib::Response& response, const SimHandler& handler)
{
    // Admin requests are neither recorded nor faulted, so a fault on "/" cannot block the routes
    // that clear it.
    if (request.path.rfind(kAdminPrefix, 0) == 0) {
        handler(request, response);
        return;
    }
    Record(request);
    SimFault fault;
    if (FindFault(request, fault))
        PlayFault(fault, request, response, handler);
    else
        handler(request, response);
}

void PlatformSim::PlayFault(
    const SimFault& fault, const httplib::Request& request, httplib::Response& response, const SimHandler& handler)
{
    using std::chrono::milliseconds;
    switch (fault.kind) {
    case SimFaultKind::None:
        handler(request, response);
        return;
    case SimFaultKind::Slow:
        // The default delay is 2 s. If Stop interrupts the wait, the answer is 503 instead of the
        // real handler.
        if (Wait(milliseconds(fault.delay_ms > 0 ? fault.delay_ms : 2000)))
            handler(request, response);
        else
            response.status = 503;
        return;
    case SimFaultKind::Stall: {
        const auto delay = milliseconds(fault.delay_ms > 0 ? fault.delay_ms : 120000);
        // The first call writes 7 bytes. The next call waits and then returns false, which ends
        // the response mid-body.
        response.set_chunked_content_provider("text/plain", [this, delay](size_t offset, httplib::DataSink& sink) {
            if (offset == 0)
                return sink.write("partial", 7);
            Wait(delay);
            return false; // then the connection drops
        });
        return;
    }
    case SimFaultKind::Timeout:
        // The answer is 504 whether the full delay passed or Stop cut it short.
        Wait(milliseconds(fault.delay_ms > 0 ? fault.delay_ms : 120000));
        response.status = 504;
        return;
    case SimFaultKind::Reset:
        // headers promise a body, then the connection drops
        response.set_content_provider(4096, "text/plain", [](size_t, size_t, httplib::DataSink&) { return false; });
        return;
    case SimFaultKind::Http500:
        response.status = 500;
        response.set_content(
            fault.body.empty() ? "<html><body><h1>500 Internal Server Error</h1></body></html>" : fault.body,
            "text/html");
        return;
    case SimFaultKind::Garbage:
        response.set_content(GarbageBytes(), "application/json");
        return;
    case SimFaultKind::TruncatedJson: {
        handler(request, response);
        // The real handler runs first and half of its body is kept; a 100-byte body becomes 50
        // bytes. An empty body is replaced by a fixed JSON text that is cut off partway.
        std::string body = response.body.empty() ? std::string(R"({"success":true,"result":{"items":[{"id":1,)")
                                                 : response.body.substr(0, response.body.size() / 2);
        const std::string type = response.get_header_value("Content-Type");
        response.set_content(body, type.empty() ? "application/json" : type.c_str());
        return;
    }
    case SimFaultKind::HugeBody: {
        // The default size is 48 << 20 = 50,331,648 bytes. Each call writes at most 64 KiB of 'x'
        // and stops once the sink is no longer writable.
        const std::size_t size = fault.size > 0 ? fault.size : (48u << 20);
        response.set_content_provider(
            size, "application/octet-stream", [](size_t offset, size_t length, httplib::DataSink& sink) {
                static const std::string block(64 * 1024, 'x');
                const size_t n = std::min(length, block.size());
                return sink.is_writable() && sink.write(block.data(), n);
            });
        return;
    }
    case SimFaultKind::Captcha:
        response.set_content(fault.body.empty() ? R"({"success":false,"error_code":54001,"error_msg":"请输入验证码",)"
                                                  R"("verify_auth_token":"sim-captcha-token"})"
                                                : fault.body,
            "application/json;charset=UTF-8");
        return;
    case SimFaultKind::LoginExpired:
        response.set_content(fault.body.empty()
                ? R"({"success":false,"error_code":40001,"error_msg":"会话已过期","result":null})"
                : fault.body,
            "application/json;charset=UTF-8");
        return;
    }
}

void PlatformSim::RegisterAdminRoutes()
{
    auto fault = [this](const httplib::Request& request, httplib::Response& response) {
        // The kind name must be known and the prefix must begin with '/'; otherwise the answer is
        // 400 and nothing changes.
        const auto kind = SimFaultKindFromName(request.get_param_value("kind"));
        const std::string prefix = request.get_param_value("prefix");
        if (!kind || prefix.empty() || prefix.front() != '/') {
            response.status = 400;
            response.set_content("need prefix=/path and kind=slow|stall|timeout|reset|500|garbage|truncated|huge|"
                                 "captcha|expired|none\n",
                "text/plain");
            return;
        }
        SimFault spec;
        spec.kind = *kind;
        // atoi and strtoull give 0 for missing or invalid values. Zero means the default delay and
        // size in PlayFault, and an unlimited count for times.
        spec.delay_ms = std::atoi(request.get_param_value("delay_ms").c_str());
        spec.size = static_cast<std::size_t>(std::strtoull(request.get_param_value("size").c_str(), nullptr, 10));
        spec.body = request.get_param_value("body");
        spec.query = request.get_param_value("query");
        spec.times = std::atoi(request.get_param_value("times").c_str());
        // Kind "none" goes through SetFault, which removes the fault on that prefix.
        SetFault(prefix, spec);
        response.set_content(std::string("ok ") + SimFaultKindName(spec.kind) + " " + prefix + "\n", "text/plain");
    };
    auto clear = [this](const httplib::Request& request, httplib::Response& response) {
        // With a prefix parameter, only that fault is removed; without one, every fault is
        // removed.
        if (request.has_param("prefix"))
            ClearFault(request.get_param_value("prefix"));
        else
            ClearFaults();
        response.set_content("ok\n", "text/plain");
    };
    m_server->Get("/__sim/fault", fault);
    m_server->Post("/__sim/fault", fault);
    m_server->Get("/__sim/clear", clear);
    m_server->Post("/__sim/clear", clear);
}

} // namespace shangque
