// "suggest": mines the search-box suggestions of root words three levels deep, as the tab
// "搜索下拉框选词" does, and writes the long-tail table's rows as they arrive.
#include "CliArgs.h"
#include "CommandRegistry.h"
#include "OutputTable.h"
#include "ranking/SuggestionMiner.h"

#include <istream>
#include <iterator>

namespace {

using namespace shangque;

// Turns miner events into table rows and counts failed and answered requests, which decide the
// exit code.
class TableSink : public SuggestionSink {
public:
    TableSink(OutputTable& table, const CliContext& ctx)
        : m_table(table)
        , m_ctx(ctx)
    {
    }

    void RowAdded(const LongTailRow& row) override { m_table.AddRow(row.Cells()); }
    void Finished(const std::string& message) override { m_ctx.Message(message); }
    void RequestFailed(const std::string& word, const std::string& reason) override
    {
        // Only the first failure's reason is kept; later failures only raise the count.
        if (m_failures++ == 0)
            m_firstFailure = reason;
    }
    void Answered(const std::string&) override { ++m_answers; }

    // True when requests were sent and not one of them got an answer.
    bool HostNeverAnswered() const { return m_failures > 0 && m_answers == 0; }
    const std::string& firstFailure() const { return m_firstFailure; }

private:
    OutputTable& m_table;
    const CliContext& m_ctx;
    int m_failures = 0;
    int m_answers = 0;
    std::string m_firstFailure;
};

} // namespace

SHANGQUE_CLI_COMMAND(RunSuggest, "suggest",
    "mine the search-box suggestions of root words, three levels deep (--counts: goods on sale "
    "for every word); root words as arguments, or one per line on standard input",
    "suggest [--counts] ROOT...")
{
    CliArgs parsed;
    std::string error;
    if (!parsed.Parse(args, {}, { "--counts" }, error))
        return ctx.UsageError(error);

    // Arguments take precedence; standard input is read to its end only when no root word was
    // given.
    std::vector<std::string> roots = parsed.positional();
    if (roots.empty()) {
        const std::string text { std::istreambuf_iterator<char>(ctx.in()), std::istreambuf_iterator<char>() };
        // Blank lines are dropped, so input of only blank lines leaves roots empty and is a usage
        // error.
        for (std::string& line : SuggestionMiner::SplitRootWords(text))
            if (!line.empty())
                roots.push_back(std::move(line));
    }
    if (roots.empty())
        return ctx.UsageError("no root words: give them as arguments or one per line on standard input");

    const auto& captions = SuggestionMiner::Captions();
    OutputTable table(ctx.out(), ctx.format(), { captions.begin(), captions.end() });
    TableSink sink(table, ctx);
    SuggestionMiner miner;
    // Rows are printed as the sink receives them, so the table grows while mining runs.
    miner.MineSuggestions({ std::move(roots), parsed.Has("--counts") }, sink, {});
    // Exit 1 only when requests were sent and none was answered; partial failures, or no requests
    // at all, still exit 0.
    if (sink.HostNeverAnswered()) {
        ctx.Message("the search API host did not answer: " + sink.firstFailure());
        return 1;
    }
    return 0;
}
