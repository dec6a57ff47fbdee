// "plan-table" and "raise-limits": the tables of the limit-raising window and its passes, with the
// merchant login of --cookies-file. `raise-limits --dry-run` reads the tables but writes nothing: it
// prints each write it would send as "path<TAB>body" on standard error. A pass that gets no answer is tried
// again 1 and then 5 minutes later; a run that stops on a failure sends an alert with --notify. A pass in
// which every plan had to be skipped is a failure (exit 1).
#include "CliArgs.h"
#include "CliNotify.h"
#include "CommandRegistry.h"
#include "MerchantCookies.h"
#include "OutputTable.h"
#include "backend/LimitRaiser.h"
#include "backend/LimitRaiserAlert.h"
#include "jobs/Delay.h"
#include "web/PlatformSession.h"

namespace {

using namespace shangque;

// Adds one table row per finished plan. In a dry run it receives each write that would have been
// sent and prints it as path, a tab and the body.
class RaiseTable : public LimitRaiserSink {
public:
    RaiseTable(OutputTable& table, const CliContext& ctx)
        : m_table(table)
        , m_ctx(ctx)
    {
    }
    void PlanDone(const PlanLimitResult& plan) override
    {
        m_table.AddRow(
            { PlanKindName(plan.kind), plan.plan_id, plan.name, plan.spend_yuan, plan.new_limit_yuan, plan.result });
    }
    void WouldSend(const std::string& path, const std::string& body) override { m_ctx.Message(path + "\t" + body); }

private:
    OutputTable& m_table;
    const CliContext& m_ctx;
};

} // namespace

SHANGQUE_CLI_COMMAND(RunPlanTable, "plan-table",
    "the promotion plans of one kind with today's figures, as the limit-raising window lists them",
    "plan-table --kind search|scene")
{
    CliArgs parsed;
    std::string error;
    if (!parsed.Parse(args, { "--kind" }, {}, error))
        return ctx.UsageError(error);
    // Search is only the initial value. PlanKindFromWord decides whether the --kind word is
    // accepted.
    PlanKind kind = PlanKind::Search;
    if (!PlanKindFromWord(parsed.Value("--kind"), kind))
        return ctx.UsageError("--kind must be search or scene");
    if (!parsed.positional().empty())
        return ctx.UsageError("plan-table takes no other arguments");
    MerchantCookies login;
    if (!login.Load(ctx))
        return 1;
    const PlanTableRead read = ReadPlanTable(login.session(), kind);
    // The cookies are saved before read.ok is checked, so renewed cookies are kept even when the
    // table read failed.
    login.SaveIfRenewed(ctx);
    if (!read.ok)
        return ctx.RunFailed({ read.message });
    const auto& captions = PlanTableCaptions();
    OutputTable table(ctx.out(), ctx.format(), { captions.begin(), captions.end() });
    int number = 0;
    for (const PlanTableRow& row : read.table.rows) {
        const auto cells = row.Cells(++number);
        table.AddRow({ cells.begin(), cells.end() });
    }
    return 0;
}

SHANGQUE_CLI_COMMAND(RunRaiseLimits, "raise-limits",
    "raise the daily limit of every plan of the chosen kinds to today's spend plus the amount (never below "
    "100 yuan, never above --ceiling; --never-lower keeps a higher limit); --passes N repeats it every "
    "--interval seconds (at least 3, default 300)",
    "raise-limits --amount YUAN (--search|--scene)... [--ceiling YUAN] [--never-lower] [--passes N] "
    "[--interval S] [--dry-run]")
{
    CliArgs parsed;
    std::string error;
    if (!parsed.Parse(args, { "--amount", "--passes", "--interval", "--ceiling" },
            { "--search", "--scene", "--dry-run", "--never-lower" }, error))
        return ctx.UsageError(error);
    if (!parsed.positional().empty())
        return ctx.UsageError("raise-limits takes no other arguments");
    RaiseInput input;
    input.amount_text = parsed.Value("--amount");
    input.interval_text = parsed.Value("--interval", "300");
    input.search = parsed.Has("--search");
    input.scene = parsed.Has("--scene");
    input.ceiling_text = parsed.Value("--ceiling");
    input.never_lower = parsed.Has("--never-lower");
    // CheckInput validates the amount, interval and ceiling texts and the kind switches. A
    // non-empty message means the input was refused, and the command exits 2 without logging in.
    const RaiseSettings settings = LimitRaiser::CheckInput(input);
    if (!settings.message.empty()) {
        ctx.Message(settings.message);
        return 2;
    }
    int passes = 1;
    if (!CliArgs::ToInt(parsed.Value("--passes", "1"), passes) || passes < 1)
        return ctx.UsageError("--passes must be a whole number from 1");
    CliNotify notify;
    if (ctx.options().notify && !notify.Open(ctx))
        return 2;

    MerchantCookies login;
    if (!login.Load(ctx) || !login.ReadShop(ctx)) // the run's writes are bound to this shop and journaled with it
        return 1;
    OutputTable table(ctx.out(), ctx.format(), { "类型", "计划id", "计划名称", "今日消耗(元)", "新限额(元)", "结果" });
    RaiseTable sink(table, ctx);
    LimitRaiser raiser(login.session());
    const bool dryRun = parsed.Has("--dry-run");
    int code = 0;
    int retries = 0;
    // pass advances only after a successful pass. A retryable failure waits and repeats the same
    // pass without counting it, so failed passes never use up --passes.
    for (int pass = 0; pass < passes;) {
        const RaisePass result = raiser.RaiseLimitsOnce(input, sink, {}, dryRun);
        if (!result.ok) {
            // When the pass failed without a message of its own, LimitRaiser::kFailedText is
            // reported instead.
            const std::string failure = result.message.empty() ? std::string(LimitRaiser::kFailedText) : result.message;
            // retries indexes kRetryWaits, so a pass is retried once per wait. With two waits, a
            // third retryable failure in a row stops the run with code 1. A failure that is not
            // retryable stops it at once.
            if (result.retryable && retries < static_cast<int>(LimitRaiser::kRetryWaits.size())) {
                const auto wait = LimitRaiser::kRetryWaits[static_cast<std::size_t>(retries++)];
                ctx.Message(failure + "，" + std::to_string(wait.count() / 60) + "分钟后重试");
                Delay(wait, {});
                continue;
            }
            ctx.Message(failure);
            // Only a run that stops on a failure posts this alert, naming the shop read at login.
            notify.Post(LimitRaiserStoppedMessage(login.session().MallId(), login.session().MallName(), failure));
            code = 1;
            break;
        }
        // The retry count is reset after every successful pass, so each later pass again gets
        // every wait in kRetryWaits.
        retries = 0;
        // The pause comes only between passes and never after the last one. For example, --passes
        // 3 pauses twice.
        if (++pass < passes)
            Delay(std::chrono::seconds(settings.interval_seconds), {});
    }
    // Cookies are saved once, after all passes, whether the run finished or stopped.
    login.SaveIfRenewed(ctx);
    return notify.Finish(ctx, code);
}
