// Speed of the list table services: header sort of a long list and export of a large list.
#include "table/SortListByColumn.h"
#include "table/XlsExport.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <unistd.h>

namespace {

using namespace shangque;

// The fixed seed 7 gives the same column on every run; each value is "whole.rest", where rest is
// value % 100 and is not padded, so it reads like "123.7" or "123.45".
std::vector<std::string> NumberColumn(std::size_t rows)
{
    std::mt19937 random(7);
    std::uniform_int_distribution<int> value(0, 100000);
    std::vector<std::string> column;
    for (std::size_t i = 0; i < rows; ++i)
        column.push_back(std::to_string(value(random)) + "." + std::to_string(value(random) % 100));
    return column;
}

// Two of the eight words, the second with i % 997 joined to it, from the fixed seed 11; e.g. row
// 1000 ends in "3".
std::vector<std::string> TextColumn(std::size_t rows)
{
    static const char* words[] = {"女鞋", "男鞋", "Sneaker", "童鞋", "凉鞋", "boots", "拖鞋", "帆布鞋"};
    std::mt19937 random(11);
    std::uniform_int_distribution<int> pick(0, 7);
    std::vector<std::string> column;
    for (std::size_t i = 0; i < rows; ++i)
        column.push_back(std::string(words[pick(random)]) + " " + words[pick(random)] + std::to_string(i % 997));
    return column;
}

void BM_SortByNumber(benchmark::State& state)
{
    // The column is built before the loop, so only SortListByColumn is timed.
    const auto column = NumberColumn(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(SortListByColumn(column, SortKind::Number, true, false));
}
BENCHMARK(BM_SortByNumber)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_SortByText(benchmark::State& state)
{
    const auto column = TextColumn(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(SortListByColumn(column, SortKind::Text, false, true));
}
BENCHMARK(BM_SortByText)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_ExportXls(benchmark::State& state)
{
    // Five columns, with one row for each generated word; the rows are built once, before timing.
    ListTable table{{"序号", "关键词", "宝贝id", "价格", "销量"}, {}};
    const auto words = TextColumn(static_cast<std::size_t>(state.range(0)));
    for (std::size_t i = 0; i < words.size(); ++i)
        table.rows.push_back({std::to_string(i + 1), words[i], std::to_string(100000000000 + i), "19.9", "<1000>"});
    // The process id in the name keeps concurrent runs from writing the same file; the file is
    // removed after the loop.
    const auto file = std::filesystem::temp_directory_path() / ("bench-table-" + std::to_string(::getpid()) + ".xls");
    // Each iteration writes the same path over again.
    for (auto _ : state)
        benchmark::DoNotOptimize(ExportListToXls(table, file, true));
    std::filesystem::remove(file);
}
BENCHMARK(BM_ExportXls)->Arg(15000)->Unit(benchmark::kMillisecond);

} // namespace
