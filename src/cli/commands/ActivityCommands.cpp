// "activity-channels" and "activity-rank": the channel boxes and the lookup of the tab "活动排名". The
// lookup writes the grid's rows ("主图" holds the picture address); nothing is stored.
#include "CliArgs.h"
#include "CommandRegistry.h"
#include "LookupInput.h"
#include "OutputTable.h"
#include "ranking/ActivityRankFinder.h"
#include "ranking/GoodsSummary.h"
#include "util/Text.h"

namespace {

using namespace shangque;

// Receives the finder's rows in batches and writes each one to the table as soon as it arrives. It
// also passes the finder's messages on to the context.
class RowTableSink : public ActivityRankSink {
public:
    RowTableSink(OutputTable& table, const CliContext& ctx)
        : m_table(table)
        , m_ctx(ctx)
    {
    }

    void RowsAdded(std::vector<ActivityRankRow> rows) override
    {
        for (const ActivityRankRow& row : rows) {
            // The prefix increment starts numbering at 1 and keeps counting across batches. For
            // example, after a first batch of 2 rows, a second batch of 3 is numbered 3, 4 and 5.
            const auto cells = row.Cells(++m_number);
            m_table.AddRow({ cells.begin(), cells.end() });
        }
    }
    void Message(const std::string& text) override { m_ctx.Message(text); }

private:
    OutputTable& m_table;
    const CliContext& m_ctx;
    // Counts the rows written so far. It is the only state shared between calls to RowsAdded.
    int m_number = 0;
};

// A channel by its name ("名品折扣") or number (111).
int ChannelOf(const std::string& text)
{
    // Loads the channel list again on every call. The text matches a channel only by its exact
    // name or its id as std::to_string prints it, so "0111" does not match id 111.
    for (const CategoryItem& item : ActivityRankFinder::LoadActivityChannels())
        if (item.name == text || std::to_string(item.id) == text)
            return static_cast<int>(item.id);
    // Negative means no channel matched, and both callers turn that into a usage error.
    return -1;
}

std::string ChannelNames()
{
    std::string names;
    for (const CategoryItem& item : ActivityRankFinder::LoadActivityChannels())
        names += (names.empty() ? "" : ", ") + item.name + " (" + std::to_string(item.id) + ")";
    return names;
}

} // namespace

// Without --channel it prints the top-level channels. With --channel it prints that channel's
// sub-channels.
SHANGQUE_CLI_COMMAND(RunActivityChannels, "activity-channels",
    "list the four activity channels, or the sub-channels of one channel", "activity-channels [--channel NAME]")
{
    CliArgs parsed;
    std::string error;
    if (!parsed.Parse(args, { "--channel" }, {}, error))
        return ctx.UsageError(error);
    const std::vector<std::string> captions { "名称", "id" };
    if (!parsed.Has("--channel")) {
        OutputTable table(ctx.out(), ctx.format(), captions);
        for (const CategoryItem& item : ActivityRankFinder::LoadActivityChannels())
            table.AddRow({ item.name, std::to_string(item.id) });
        return 0;
    }
    const int channel = ChannelOf(parsed.Value("--channel"));
    if (channel < 0)
        return ctx.UsageError("unknown channel; the channels are " + ChannelNames());
    const SubChannelList list = ActivityRankFinder::LoadActivitySubChannels(channel);
    // A message in the answer is printed and treated as a finished run (exit 0), not a failure.
    if (!list.message.empty()) {
        ctx.Message(list.message);
        return 0;
    }
    // An empty list with no message means the request failed or named nothing, so the exit code is
    // 1.
    if (list.items.empty()) {
        ctx.Message("no sub-channels: the request failed or its answer named none");
        return 1;
    }
    OutputTable table(ctx.out(), ctx.format(), captions);
    for (const CategoryItem& item : list.items)
        table.AddRow({ item.name, std::to_string(item.id) });
    return 0;
}

SHANGQUE_CLI_COMMAND(RunActivityRank, "activity-rank",
    "find each goods item's position on the first five pages (1000 places) of an activity channel; "
    "--all-items lists every item of those pages; goods ids as arguments or one per line on "
    "standard input",
    "activity-rank --channel NAME [--sub ID] [--all-items] [GOODS...]")
{
    CliArgs parsed;
    std::string error;
    if (!parsed.Parse(args, { "--channel", "--sub" }, { "--all-items" }, error))
        return ctx.UsageError(error);
    ActivityLookupInput input;
    input.channel = ChannelOf(parsed.Value("--channel"));
    // Any --channel text matching no channel name or id stops here, before any input is read.
    if (input.channel < 0)
        return ctx.UsageError("--channel needs one of " + ChannelNames());
    if (parsed.Has("--sub")) {
        const std::string sub = parsed.Value("--sub");
        // Allowing at most 15 digits keeps the value below the long long limit, so std::stoll
        // cannot throw out_of_range.
        if (sub.empty() || sub.size() > 15 || sub.find_first_not_of("0123456789") != std::string::npos)
            return ctx.UsageError("--sub needs a sub-channel id of digits (see: activity-channels --channel NAME)");
        input.sub_channel = std::stoll(sub);
    }
    input.list_all = parsed.Has("--all-items");
    input.goods_ids = parsed.positional();
    // With --all-items and no arguments, standard input is not read.
    if (input.goods_ids.empty() && !input.list_all) {
        input.goods_ids = ReadInputLines(ctx);
    }
    std::string bad;
    // Ids are checked only for a goods lookup. In listing mode they are passed on unchecked.
    if (!input.list_all && !CleanGoodsIdLines(input.goods_ids, &bad))
        return ctx.UsageError(std::string(ActivityRankFinder::kBadGoodsIdMessage) + ": \"" + bad + "\"");
    if (input.goods_ids.empty() && !input.list_all)
        return ctx.UsageError(std::string(ActivityRankFinder::kMissingGoodsMessage)
            + ": give goods ids as arguments or one per line on standard input");
    ApplyBundleSetting();

    const auto& captions = ActivityRankRow::Captions();
    OutputTable table(ctx.out(), ctx.format(), { captions.begin(), captions.end() });
    RowTableSink sink(table, ctx);
    ActivityRankFinder finder;
    // The finder calls the sink as rows arrive, so rows are printed before the summary is
    // returned.
    const ActivityLookupSummary summary = finder.RunActivityLookup(input, sink);
    if (!summary.failed_goods.empty())
        ctx.Message("goods id(s) that could not be checked (the channel pages did not arrive): "
            + JoinText(summary.failed_goods, ", "));
    // Exit 0 needs both a completed run and no goods failures. Otherwise the exit code is 1.
    return summary.completed && !summary.AnyFailed() ? 0 : 1;
}
