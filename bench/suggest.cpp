// Mining speed of the suggestion miner against the local simulator with no answer delay: one root word
// (99 suggestion requests, 990 rows), without and with the goods total of every word.
//   build-f/bench/bench_suggest --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include "PlatformSim.h"
#include "SimRoutes.h"
#include "ranking/SuggestionMiner.h"
#include "web/Hosts.h"

#include <benchmark/benchmark.h>

namespace {

using namespace shangque;

class CountingSink : public SuggestionSink {
public:
    void RowAdded(const LongTailRow&) override { ++rows; }
    void Finished(const std::string&) override { }
    long long rows = 0;
};

PlatformSim& Simulator()
{
    static PlatformSim* sim = [] {
        auto* s = new PlatformSim(false);
        RegisterSuggestRoutes(*s);
        // A goods-total answer of the size the miner reads: the total and an empty item list.
        s->Get("/search", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(R"({"items":[],"total":12345,"server_time":1765000000})", "application/json");
        });
        s->server().set_tcp_nodelay(true);
        s->Start();
        return s;
    }();
    Hosts::Override("search_api", sim->BaseUrl());
    return *sim;
}

void MineOneRoot(benchmark::State& state)
{
    Simulator();
    const bool totals = state.range(0) != 0;
    SuggestionMiner miner;
    long long rows = 0;
    for (auto _ : state) {
        CountingSink sink;
        miner.Clear();
        miner.MineSuggestions({ { "女鞋" }, totals }, sink, {});
        rows += sink.rows;
    }
    state.counters["rows_per_s"] = benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(MineOneRoot)->Arg(0)->Arg(1)->ArgName("goods_totals")->Unit(benchmark::kMillisecond)->UseRealTime();
