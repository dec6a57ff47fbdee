// "journal": every write the tools made to the merchant backend (limits, bids, added and removed keywords,
// the limit raiser's writes), newest first, from the data folder's journal.db.
#include "CliArgs.h"
#include "CommandRegistry.h"
#include "OutputTable.h"
#include "store/WriteJournal.h"

namespace {

using namespace shangque;

// "YYYY-MM-DD" with plausible digits.
bool IsDate(const std::string& text)
{
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return false;
    for (std::size_t i : { 0, 1, 2, 3, 5, 6, 8, 9 })
        if (text[i] < '0' || text[i] > '9')
            return false;
    const int month = std::stoi(text.substr(5, 2));
    const int day = std::stoi(text.substr(8, 2));
    return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

} // namespace

SHANGQUE_CLI_COMMAND(RunJournal, "journal",
    "the record of every write to the merchant backend, newest first (时间 店铺 操作 对象 原值 新值 结果)",
    "journal [--since YYYY-MM-DD]")
{
    CliArgs a;
    std::string error;
    if (!a.Parse(args, { "--since" }, {}, error))
        return ctx.UsageError(error);
    if (!a.positional().empty())
        return ctx.UsageError("unexpected argument " + a.positional().front());
    const std::string since = a.Value("--since");
    if (!since.empty() && !IsDate(since))
        return ctx.UsageError("--since takes a date as YYYY-MM-DD");
    WriteJournal journal;
    const auto entries = journal.Read(since);
    if (!entries)
        return ctx.RunFailed({ "操作记录读取失败：" + journal.Error() });
    OutputTable table(ctx.out(), ctx.format(), WriteJournal::Captions());
    for (const JournalEntry& entry : *entries)
        table.AddRow(WriteJournal::Cells(entry));
    return 0;
}
