// Pending orders of a shop with 500 orders against the local simulator: 10 list pages and 500 detail
// requests with the 10 ms pause after each detail (or after each group of details fetched together).
// Arguments: details fetched at once, and the latency the simulator adds to each detail answer (0 ms:
// loopback only; 20 ms: a plausible round trip to the platform). The counters give the request time that
// the run spent waiting for details (detail_ms, measured per request by OneDetail) and the pause floor.
#include "PlatformSim.h"
#include "SimMerchant.h"
#include "SimOrders.h"
#include "backend/PendingOrders.h"
#include "util/Encoding.h"
#include "web/Hosts.h"
#include "web/HttpClient.h"
#include "web/PlatformSession.h"

#include <benchmark/benchmark.h>

namespace {

using namespace shangque;

class CountingSink : public PendingOrdersSink {
public:
    void RowAdded(const PendingOrderRow&) override { ++rows; }
    void Message(const std::string&) override { }
    int rows = 0;
};

struct Setup {
    PlatformSim sim;
    PlatformSession session;
    bool ok = false;
    explicit Setup(int latencyMs)
    {
        ok = sim.Start();
        if (!ok)
            return;
        for (const char* key : { "merchant", "order_list" })
            Hosts::Override(key, sim.BaseUrl());
        SimOrders::Of(sim).SetOrderCount(500);
        session.StoreCookieText("PASS_ID=" + SimMerchant::Of(sim).IssueSession());
        if (latencyMs > 0) {
            SimFault slow;
            slow.kind = SimFaultKind::Slow;
            slow.delay_ms = latencyMs;
            sim.SetFault("/mars/shop/orderDetail", slow);
        }
    }
    ~Setup() { Hosts::Reset(); }
};

void PendingOrders500(benchmark::State& state)
{
    const int parallel = static_cast<int>(state.range(0));
    const int latency = static_cast<int>(state.range(1));
    Setup setup(latency);
    if (!setup.ok) {
        state.SkipWithError("simulator did not start");
        return;
    }
    PendingOrders orders(setup.session);
    PendingOrdersInput input;
    input.logged_in = [] { return true; };
    input.detail_parallelism = parallel;
    int rows = 0;
    for (auto _ : state) {
        CountingSink sink;
        const PendingOrdersSummary summary = orders.FetchPendingOrders(input, sink);
        if (!summary.completed)
            state.SkipWithError("the fetch failed");
        rows = sink.rows;
    }
    state.counters["rows"] = rows;
    state.counters["pause_floor_ms"] = 10.0 * ((500 + parallel - 1) / parallel + 10);
}

// One detail request on its own (the POST and the reading of its answer): the request time of the runs above.
void OneDetail(benchmark::State& state)
{
    Setup setup(static_cast<int>(state.range(0)));
    if (!setup.ok) {
        state.SkipWithError("simulator did not start");
        return;
    }
    for (auto _ : state) {
        HttpRequest request;
        request.url = Hosts::Get("merchant") + "/mars/shop/orderDetail";
        request.method_code = 1;
        request.headers = "Content-Type: application/json; charset=UTF-8";
        request.body_text = PendingOrders::OrderDetailBody(SimOrders::OrderSn(7));
        request.cookies = setup.session.CookieText();
        const OrderDetailRead read
            = PendingOrders::ParseOrderDetail(Utf8BytesToText(HttpClient::FetchEx(request)), SimOrders::OrderSn(7));
        if (!read.ok)
            state.SkipWithError("the detail failed");
    }
}

} // namespace

BENCHMARK(PendingOrders500)
    ->Args({ 1, 0 })
    ->Args({ 4, 0 })
    ->Args({ 1, 20 })
    ->Args({ 2, 20 })
    ->Args({ 4, 20 })
    ->Args({ 8, 20 })
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);
BENCHMARK(OneDetail)->Arg(0)->Arg(20)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(50);
