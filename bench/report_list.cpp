// The result list's model with many rows: filling in batches of 500 rows (as the pages receive them),
// a header-click sort of the whole list, and the text copy for export.
#include "widgets/ReportListModel.h"

#include <benchmark/benchmark.h>

using namespace shangque;

namespace {

// Builds `count` rows numbered from `first`, each with a number, a keyword, a rank and a time
// cell; the rank is (i * 7919) % 100003, which spreads the values so the number sort has work to
// do, e.g. i = 2 gives 15838.
std::vector<std::vector<QString>> Batch(int first, int count)
{
    std::vector<std::vector<QString>> rows;
    rows.reserve(size_t(count));
    for (int i = first; i < first + count; ++i) {
        const int rank = (i * 7919) % 100003;
        // The day is 1 + i % 28, padded to two digits, so i = 30 gives "03" and every day stays
        // between 01 and 28.
        rows.push_back({QString::number(i), QStringLiteral("女鞋 关键词 %1").arg(i), QString::number(rank),
                        QStringLiteral("2017-05-%1 12:00:00").arg(1 + i % 28, 2, 10, QLatin1Char('0'))});
    }
    return rows;
}

// Appends in batches of at most 500 rows; 1200 rows arrive as 500, 500 and a last batch of 200.
void Fill(ReportListModel& model, int rows)
{
    for (int first = 0; first < rows; first += 500)
        model.AppendRows(Batch(first, std::min(500, rows - first)));
}

// The caller owns the returned model; the benchmarks hold it in a unique_ptr.
ReportListModel* NewModel()
{
    auto* model = new ReportListModel;
    model->SetColumns({"序号", "关键词", "排名", "时间"});
    model->SetCheckable(true);
    return model;
}

void BM_AppendRowsInBatches(benchmark::State& state)
{
    // A new model on each iteration, so every run measures filling from empty.
    for (auto _ : state) {
        std::unique_ptr<ReportListModel> model(NewModel());
        Fill(*model, int(state.range(0)));
        benchmark::DoNotOptimize(model->rowCount());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AppendRowsInBatches)->Arg(1000)->Arg(15000)->Unit(benchmark::kMillisecond);

void BM_SortByNumberColumn(benchmark::State& state)
{
    std::unique_ptr<ReportListModel> model(NewModel());
    Fill(*model, int(state.range(0)));
    bool ascending = true;
    // The direction flips on each run, so each sort reverses the last order instead of meeting a
    // list that is already sorted.
    for (auto _ : state) {
        model->SortByColumn(2, SortKind::Number, true, ascending);
        ascending = !ascending;
    }
}
BENCHMARK(BM_SortByNumberColumn)->Arg(1000)->Arg(15000)->Unit(benchmark::kMillisecond);

void BM_ToListTable(benchmark::State& state)
{
    // Filled once outside the loop, so only the text copy is timed.
    std::unique_ptr<ReportListModel> model(NewModel());
    Fill(*model, int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(model->ToListTable());
}
BENCHMARK(BM_ToListTable)->Arg(15000)->Unit(benchmark::kMillisecond);

} // namespace
