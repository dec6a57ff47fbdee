// Extraction speed of a keyword search page: the three patterns the rank finder runs over every page
// of 499 results, with RegexMatcher (over the text, and over a PageText searched in place: the page is copied
// once per run there, as a body is taken over from the answer) and, for comparison, with std::regex.
//
//     cmake --build build -j2 --target bench_regex && ./build/bench/bench_regex
#include "BenchPages.h"
#include "extract/RegexMatcher.h"

#include <benchmark/benchmark.h>

#include <regex>
#include <string>

namespace {

const char* const kPatterns[] = { R"("goods_id":(\d+))", R"x("goods_name":"(.*?)")x", R"("price":(\d+))" };

// The three patterns over `subject` (the page as text or as a PageText), every capture read; the number of
// matches of the last pattern.
template <typename Subject> int MatchPatterns(const Subject& subject)
{
    int found = 0;
    for (const char* pattern : kPatterns) {
        shangque::RegexMatcher re;
        re.Execute(pattern, subject, false, false, true);
        for (int i = 1; i <= re.MatchCount(); ++i)
            benchmark::DoNotOptimize(re.SubMatch(i, 1));
        found = re.MatchCount();
    }
    return found;
}

void ReportPage(benchmark::State& state, const std::string& page, int found)
{
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(page.size()));
    state.counters["page_bytes"] = static_cast<double>(page.size());
    state.counters["matches"] = found;
}

void RegexMatcherPage(benchmark::State& state)
{
    const std::string page = shangque::bench::SearchPage();
    int found = 0;
    for (auto _ : state)
        found = MatchPatterns(page);
    ReportPage(state, page, found);
}
BENCHMARK(RegexMatcherPage)->Unit(benchmark::kMillisecond);

// The same patterns over the page as a PageText: checked once, searched in place by every pattern.
void RegexMatcherPageText(benchmark::State& state)
{
    const std::string page = shangque::bench::SearchPage();
    int found = 0;
    for (auto _ : state) {
        const shangque::PageText text = shangque::PageText::FromBody(page);
        found = MatchPatterns(text);
    }
    ReportPage(state, page, found);
}
BENCHMARK(RegexMatcherPageText)->Unit(benchmark::kMillisecond);

void StdRegexPage(benchmark::State& state)
{
    const std::string page = shangque::bench::SearchPage();
    int found = 0;
    for (auto _ : state) {
        for (const char* pattern : kPatterns) {
            const std::regex re(pattern, std::regex::ECMAScript | std::regex::icase);
            found = 0;
            for (auto it = std::sregex_iterator(page.begin(), page.end(), re); it != std::sregex_iterator(); ++it) {
                benchmark::DoNotOptimize((*it)[1].str());
                ++found;
            }
        }
    }
    ReportPage(state, page, found);
}
BENCHMARK(StdRegexPage)->Unit(benchmark::kMillisecond);

} // namespace
