// Competitor monitor costs: one refresh of 50 monitored goods against the simulator (wall time, beside the
// same 50 goods requests alone, the floor a refresh cannot beat), and the sales record window's work for a
// goods item with 100,000 samples: reading them from the database, then the chart options and both lists.
//   build/bench/bench_competitor --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include "PlatformSim.h"
#include "extract/JsonDoc.h"
#include "monitor/CompetitorGoods.h"
#include "monitor/CompetitorMonitor.h"
#include "monitor/SalesRecords.h"
#include "monitor/SalesSampleStore.h"
#include "store/Database.h"
#include "web/Hosts.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

namespace {

using namespace shangque;

// Each instance gets its own folder under the temp directory, named from the process id and a
// counter, so the two BigHistory databases and the refresh database in one process never share a
// folder; the destructor removes the folder with everything in it.
struct BenchFolder {
    std::filesystem::path path = std::filesystem::temp_directory_path()
        / ("shangque-bench-competitor-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    BenchFolder() { std::filesystem::create_directories(path); }
    ~BenchFolder() { std::filesystem::remove_all(path); }
    static inline int counter = 0;
};

// The simulator is made on the first call and never deleted, so it stays up for every benchmark in
// this file. The public_api host points at it from then on, so the benchmarks call this before
// their first request.
PlatformSim& Sim()
{
    static PlatformSim* sim = [] {
        auto* started = new PlatformSim();
        started->Start();
        Hosts::Override("public_api", started->BaseUrl());
        return started;
    }();
    return *sim;
}

// Goods ids 900001 to 900050, the same list for the plain fetch and the refresh so the two can be
// compared.
std::vector<std::string> FiftyIds()
{
    std::vector<std::string> ids;
    for (int i = 0; i < 50; ++i)
        ids.push_back(std::to_string(900001 + i));
    return ids;
}

class NoSink : public CompetitorRefreshSink {
public:
    void SampleStored(const CompetitorSampleEvent&) override { }
    void Message(const std::string&) override { }
};

void BM_Fetch50Goods(benchmark::State& state)
{
    Sim();
    const auto ids = FiftyIds();
    // A goods item that cannot be sampled marks the run as skipped, but the rest of the 50
    // requests in that iteration still go out.
    for (auto _ : state)
        for (const std::string& id : ids)
            if (!FetchCompetitorGoods(id).Sampleable())
                state.SkipWithError("goods not read");
}
BENCHMARK(BM_Fetch50Goods)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RefreshSales50(benchmark::State& state)
{
    Sim();
    BenchFolder folder;
    // The database is made before the loop so its creation is not timed; every iteration refreshes
    // the same 50 goods and must store exactly 50 samples.
    CompetitorMonitor monitor({ folder.path / "data.db", folder.path / "idjl" });
    monitor.EnsureDatabase();
    const auto ids = FiftyIds();
    NoSink sink;
    for (auto _ : state)
        if (monitor.RefreshSales(ids, sink).stored != 50)
            state.SkipWithError("refresh did not store 50 samples");
}
BENCHMARK(BM_RefreshSales50)->Unit(benchmark::kMillisecond)->UseRealTime();

// A database with 100,000 samples of goods 22 over 100 days (and a few of another goods item).
struct BigHistory {
    BenchFolder folder;
    std::filesystem::path file = folder.path / "data.db";
    // All 100,000 rows go in through one transaction, since a store per row would be dominated by
    // disk waits.
    BigHistory()
    {
        SalesSampleStore(file).Ensure();
        Database db;
        db.Open(file, Database::OpenMode::Existing);
        db.Begin();
        for (int i = 0; i < 100000; ++i) {
            // Day runs from 1 to 100, 1000 rows each. The month is 01 up to day 31, 02 up to 59,
            // 03 up to 90, then 04. The day of month stays within 10 to 27 and the hour within 10
            // to 23. For example, i = 45000 gives day 46, month 02, day of month 10 + 45 % 28 % 18
            // = 27 and hour 10 + 45000 % 14 = 14.
            const int day = 1 + i / 1000;
            const std::string time = "2026-"
                + std::string(day <= 31 ? "01"
                        : day <= 59     ? "02"
                        : day <= 90     ? "03"
                                        : "04")
                + "-" + std::to_string(10 + (day - 1) % 28 % 18) + " " + std::to_string(10 + i % 14) + ":00:00";
            // Every hundredth row (i % 100 == 0) belongs to goods 7 and the rest to goods 22,
            // which leaves 99,000 samples of 22. The second value is 1000 + 3i, and the last
            // alternates between 10.5 on even rows and 9.9 on odd rows.
            db.Execute("INSERT INTO jiankongjilu VALUES (?,?,?,?)",
                { time, std::to_string(1000 + i * 3), i % 100 == 0 ? "7" : "22", i % 2 ? "9.9" : "10.5" });
        }
        db.Commit();
    }
};

void BM_LoadSalesRecords100k(benchmark::State& state)
{
    // The history is built once, on this benchmark's first run, and kept for its repetitions. The
    // static in the views benchmark is a separate object, so it builds a second database.
    static BigHistory history;
    for (auto _ : state) {
        const SalesRecordLoad load = LoadSalesRecords(history.file, "22");
        if (load.samples.size() != 99000)
            state.SkipWithError("wrong sample count");
        benchmark::DoNotOptimize(load.samples.data());
    }
}
BENCHMARK(BM_LoadSalesRecords100k)->Unit(benchmark::kMillisecond);

void BM_BuildSalesRecordViews100k(benchmark::State& state)
{
    static BigHistory history;
    // Loading happens before the loop, so only the chart options and the two lists are timed; the
    // same JsonDoc is reused on every iteration.
    const SalesRecordLoad load = LoadSalesRecords(history.file, "22");
    JsonDoc options;
    for (auto _ : state) {
        benchmark::DoNotOptimize(BuildSalesChartOptions(options, "22", load.samples));
        benchmark::DoNotOptimize(SalesDetailRows("22", load.samples));
        benchmark::DoNotOptimize(SalesDailyRows("22", load.samples));
    }
}
BENCHMARK(BM_BuildSalesRecordViews100k)->Unit(benchmark::kMillisecond);

} // namespace
