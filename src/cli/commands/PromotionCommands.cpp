// The paid-promotion tools of the tab "直通车管理" without a window: balance, plans, a plan's figures and
// limit, its goods, a goods item's keywords with their ranks, bid changes, adding and deleting keywords.
// All read the merchant cookie text of --cookies-file and write the renewed text back. Every write is
// checked completely before anything goes out; --dry-run prints "path<TAB>body" of the write instead of
// sending it. Exit codes: 0 done, 1 failed or refused (the platform's text on standard error), 2 bad input.
#include "CliArgs.h"
#include "CommandRegistry.h"
#include "MerchantCookies.h"
#include "OutputTable.h"
#include "backend/PromotedGoods.h"
#include "backend/PromotedRankCheck.h"
#include "backend/PromotionPlans.h"
#include "ranking/KeywordRankFinder.h"
#include "store/KeywordHistory.h"
#include "util/Money.h"
#include "util/Text.h"
#include "web/PlatformSession.h"

#include <algorithm>
#include <memory>
#include <ostream>
#include <set>

namespace {

using namespace shangque;

// Column captions of plan-goods; each PlanGoodsRow::Cells(number) row is printed under them, with
// the running number passed in by RunPlanGoods.
const std::vector<std::string> kGoodsCaptions { "序号", "主图", "宝贝id", "关键词数", "实时展现", "实时点击",
    "实时花费", "成交金额", "ROI", "点击率", "平均点击花费", "标题" };
// Column captions of plan-keywords; the rank and time cells stay as the keyword list left them
// unless --ranks fills them in.
const std::vector<std::string> kKeywordCaptions { "关键词id", "关键词", "热度", "质量分", "出价(元)", "排名[推广位]",
    "查排名时间" };
// Refusal when a delete would leave the goods item with no keyword; RunDeleteKeywords checks it
// only after removing the named words.
constexpr const char* kDeleteAllMessage = "不能删除全部关键词：至少要留一个";
// Returned by Submit when preparation sets confirm_page; the write is then neither sent nor
// printed, --dry-run included.
constexpr const char* kPageLimitRefusal = "该宝贝的关键词正好读取到一页（300个），提交会丢掉读取不到的关键词，未提交";

// The merchant login of the cookies file; the renewed cookie text goes back when the command ends, whichever
// way it returns.
class CookieSession {
public:
    // Holds ctx by reference, so the context must outlive the session; nothing is read until Load.
    explicit CookieSession(const CliContext& ctx)
        : m_ctx(ctx)
    {
    }
    // Runs on every return path of a command, including a failed Load or a refused write, so an
    // early return never skips the cookie write-back.
    ~CookieSession() { m_login.SaveIfRenewed(m_ctx); }
    // On false the commands return 1 at once and print nothing more of their own.
    bool Load() { return m_login.Load(m_ctx); }
    PlatformSession& session() { return m_login.session(); }

private:
    const CliContext& m_ctx;
    MerchantCookies m_login;
};

// The --dry-run form of a write: request path and body on one tab-separated line of standard
// output, in place of sending it.
void PrintWrite(const CliContext& ctx, const std::string& path, const std::string& body)
{
    ctx.out() << path << '\t' << body << '\n';
}

// Reads the options of a keyword command (--plan and --goods besides its own `valued` and `flags`) and
// checks --plan and --goods; 0 or the usage error's exit code.
int ParsePlanAndGoods(CliContext& ctx, const std::vector<std::string>& args, std::vector<std::string> valued,
    const std::vector<std::string>& flags, CliArgs& a, std::string& planId, std::string& goodsId)
{
    // valued is taken by value, so adding --plan and --goods here leaves the caller's list
    // untouched, and every keyword command accepts both.
    valued.insert(valued.begin(), { "--plan", "--goods" });
    std::string error;
    if (!a.Parse(args, valued, flags, error))
        return ctx.UsageError(error);
    planId = a.Value("--plan");
    goodsId = a.Value("--goods");
    // The two ids are checked by different tests: IsDigitId for the plan,
    // PromotionRequests::IsNumberId for the goods item.
    if (!IsDigitId(planId))
        return ctx.UsageError("give the plan id (digits) with --plan ID");
    if (!PromotionRequests::IsNumberId(goodsId))
        return ctx.UsageError("give the goods id (宝贝id, digits) with --goods ID");
    return 0;
}

// What the keyword commands work on: the login of the cookies file (written back when the command ends) and
// the keyword list of one promoted goods item.
class GoodsKeywords {
public:
    // Member order matters: m_engine is built on m_cookies.session(), so m_cookies must be
    // declared before it; being destroyed after the engine, it saves the cookie text last.
    explicit GoodsKeywords(const CliContext& ctx)
        : m_ctx(ctx)
        , m_cookies(ctx)
        , m_engine(m_cookies.session())
    {
    }

    // Logs in, finds the goods item among the plan's goods and reads its keywords. Returns 0 when all is
    // there, else the exit code (the reason is printed).
    int Load(const std::string& planId, const std::string& goodsId)
    {
        if (!m_cookies.Load())
            return 1;
        // The goods item is looked up in the plan's goods grid because its row supplies the origin
        // and title of the keyword request.
        const PlanGoodsResult grid = m_engine.LoadPlanGoods(planId);
        if (!grid.ok)
            return m_ctx.RunFailed({ grid.message });
        const auto found = std::find_if(
            grid.rows.begin(), grid.rows.end(), [&](const PlanGoodsRow& row) { return row.goods_id == goodsId; });
        // A goods id missing from the plan counts as bad input (exit 2), not as a failed run.
        if (found == grid.rows.end()) {
            m_ctx.Message("宝贝" + goodsId + "不在计划" + planId + "中");
            return 2;
        }
        // Only a Complete load is accepted; any other load state fails with the list's message, so
        // no write can start from a partial list.
        m_list = m_engine.LoadGoodsKeywords(KeywordSetOrigin::Of(planId, *found), found->title);
        if (m_list.state.load != KeywordListState::Load::Complete)
            return m_ctx.RunFailed({ m_list.message });
        return 0;
    }

    PromotedGoods& engine() { return m_engine; }
    // Mutable so plan-keywords can fill rank and time in place before printing.
    std::vector<PromotedKeyword>& rows() { return m_list.rows; }
    // The rows as a write takes them.
    std::vector<KeywordRowText> RowTexts() const
    {
        // Keeps id, word and bid of each row in list order; the write commands edit this copy,
        // never m_list.
        std::vector<KeywordRowText> texts;
        for (const PromotedKeyword& row : m_list.rows)
            texts.push_back({ row.keyword_id, row.word, row.bid });
        return texts;
    }

    // Checks the rows, then sends them (or prints them with --dry-run). 0, or 1 with the reason printed.
    int Submit(const std::vector<KeywordRowText>& rows, bool dryRun)
    {
        // Preparation checks the rows against the state of the loaded list; a rejection ends with
        // exit 1 before any request goes out.
        const PreparedBids bids = PrepareKeywordBids(m_list.state, rows);
        if (!bids.ok)
            return m_ctx.RunFailed({ bids.message });
        if (bids.confirm_page)
            return m_ctx.RunFailed({ kPageLimitRefusal });
        // A dry run still needs the login and keyword read of Load; only the write itself is
        // replaced by its printed form.
        if (dryRun) {
            PrintWrite(m_ctx, PromotionRequests::kKeywordBidsPath, bids.body);
            return 0;
        }
        // The platform's message is printed whether the write succeeds or not; only ok decides the
        // exit code.
        const BidsResult result = m_engine.SubmitKeywordBids(bids);
        m_ctx.Message(result.message);
        return result.ok ? 0 : 1;
    }

private:
    const CliContext& m_ctx;
    CookieSession m_cookies;
    PromotedGoods m_engine;
    GoodsKeywordsResult m_list;
};

} // namespace

SHANGQUE_CLI_COMMAND(RunBalance, "balance", "cash and coupon balance of the promotion account", "balance")
{
    if (!args.empty())
        return ctx.UsageError("balance takes no arguments");
    CookieSession cookies(ctx);
    if (!cookies.Load())
        return 1;
    // Cash and coupon come back as whole units of kThousandths and are formatted as decimal text
    // for the table.
    const BalanceResult result = PromotionPlans(cookies.session()).RefreshBalance();
    if (!result.ok)
        return ctx.RunFailed({ result.message });
    OutputTable table(ctx.out(), ctx.format(), { "现金余额", "红包余额" });
    table.AddRow({ FormatDecimalUnits(result.balance.cash, kThousandths),
        FormatDecimalUnits(result.balance.coupon, kThousandths) });
    return 0;
}

SHANGQUE_CLI_COMMAND(RunPlans, "plans", "the shop's search or scene promotion plans", "plans --kind search|scene")
{
    CliArgs a;
    std::string error;
    if (!a.Parse(args, { "--kind" }, {}, error))
        return ctx.UsageError(error);
    PlanKind kind;
    // A bad kind and a stray positional argument share the one usage message.
    if (!PlanKindFromWord(a.Value("--kind"), kind) || !a.positional().empty())
        return ctx.UsageError("give --kind search or --kind scene");
    CookieSession cookies(ctx);
    if (!cookies.Load())
        return 1;
    const PlansResult result = PromotionPlans(cookies.session()).ReadPlans(kind);
    if (!result.ok)
        return ctx.RunFailed({ result.message });
    OutputTable table(ctx.out(), ctx.format(), { "名称", "id" });
    for (const PromotionPlan& plan : result.plans)
        table.AddRow({ plan.name, plan.id });
    return 0;
}

SHANGQUE_CLI_COMMAND(RunPlanFigures, "plan-figures", "a plan's spend today and its daily limit",
    "plan-figures --kind search|scene --plan ID")
{
    CliArgs a;
    std::string error;
    if (!a.Parse(args, { "--kind", "--plan" }, {}, error))
        return ctx.UsageError(error);
    PlanKind kind {};
    if (!PlanKindFromWord(a.Value("--kind"), kind))
        return ctx.UsageError("give --kind search or --kind scene");
    const std::string planId = a.Value("--plan");
    if (!IsDigitId(planId) || !a.positional().empty())
        return ctx.UsageError("give the plan id (digits) with --plan ID");
    CookieSession cookies(ctx);
    if (!cookies.Load())
        return 1;
    const FiguresResult result = PromotionPlans(cookies.session()).LoadPlanFigures(kind, planId);
    if (!result.ok)
        return ctx.RunFailed({ result.message });
    // ok with found false means the answer was read but did not contain the plan; that ends with
    // exit 1, not 2.
    if (!result.found)
        return ctx.RunFailed({ "计划" + planId + "不在今日实时数据的前100个计划中" });
    OutputTable table(ctx.out(), ctx.format(), { "计划实时消耗(元)", "该计划限额(元)" });
    table.AddRow({ FormatDecimalUnits(result.figures.spend, kThousandths),
        FormatDecimalUnits(result.figures.limit, kThousandths) });
    return 0;
}

SHANGQUE_CLI_COMMAND(RunSetPlanLimit, "set-plan-limit", "change a plan's daily limit (yuan)",
    "set-plan-limit --kind search|scene --plan ID --limit YUAN [--dry-run]")
{
    CliArgs a;
    std::string error;
    if (!a.Parse(args, { "--kind", "--plan", "--limit" }, { "--dry-run" }, error))
        return ctx.UsageError(error);
    PlanKind kind;
    if (!PlanKindFromWord(a.Value("--kind"), kind))
        return ctx.UsageError("give --kind search or --kind scene");
    if (!a.positional().empty())
        return ctx.UsageError("unexpected argument " + a.positional().front());
    // Plan id and limit are validated before any login, and a rejection is bad input (exit 2).
    const PlanLimitWrite write = PromotionPlans::PreparePlanLimit(kind, a.Value("--plan"), a.Value("--limit"));
    if (!write.ok)
        return ctx.UsageError(write.message);
    // --dry-run returns before the cookies file is loaded, so it needs no login and writes no
    // cookie text.
    if (a.Has("--dry-run")) {
        PrintWrite(ctx, write.path, write.body);
        return 0;
    }
    CookieSession cookies(ctx);
    if (!cookies.Load())
        return 1;
    const WriteResult result = PromotionPlans(cookies.session()).SubmitPlanLimit(write);
    ctx.Message(result.message);
    return result.ok ? 0 : 1;
}

SHANGQUE_CLI_COMMAND(
    RunPlanGoods, "plan-goods", "the goods of a search plan with today's figures", "plan-goods --plan ID")
{
    CliArgs a;
    std::string error;
    if (!a.Parse(args, { "--plan" }, {}, error))
        return ctx.UsageError(error);
    const std::string planId = a.Value("--plan");
    if (!IsDigitId(planId) || !a.positional().empty())
        return ctx.UsageError("give the plan id (digits) with --plan ID");
    CookieSession cookies(ctx);
    if (!cookies.Load())
        return 1;
    const PlanGoodsResult result = PromotedGoods(cookies.session()).LoadPlanGoods(planId);
    if (!result.ok)
        return ctx.RunFailed({ result.message });
    OutputTable table(ctx.out(), ctx.format(), kGoodsCaptions);
    // Rows are numbered from 1 in the order the answer lists them.
    int number = 0;
    for (const PlanGoodsRow& row : result.rows)
        table.AddRow(row.Cells(++number));
    return 0;
}

SHANGQUE_CLI_COMMAND(RunPlanKeywords, "plan-keywords", "the keywords of a promoted goods item, optionally with ranks",
    "plan-keywords --plan ID --goods GOODS_ID [--ranks]")
{
    CliArgs a;
    std::string planId, goodsId;
    if (const int code = ParsePlanAndGoods(ctx, args, {}, { "--ranks" }, a, planId, goodsId))
        return code;
    if (!a.positional().empty())
        return ctx.UsageError("unexpected argument " + a.positional().front());
    GoodsKeywords keywords(ctx);
    if (const int code = keywords.Load(planId, goodsId))
        return code;
    std::vector<PromotedKeyword>& rows = keywords.rows();
    bool failed = false;
    if (a.Has("--ranks")) {
        KeywordFinderGate gate;
        KeywordHistory history; // promotion-mode lookups store nothing
        KeywordRankFinder finder(gate, history);
        std::vector<std::string> words;
        for (const PromotedKeyword& row : rows)
            words.push_back(row.word);
        // Each answer updates every row with the same word, and failed records whether any answer
        // failed.
        PromotedRankCheck::Run(finder, gate, goodsId, words, {}, [&](const PromotedRankCheck::Answer& answer) {
            failed = failed || answer.failed;
            for (PromotedKeyword& row : rows) // by word: the answer names its keyword
                if (row.word == answer.word) {
                    row.rank = answer.slot_text;
                    row.time = answer.time;
                }
        });
    }
    // The table is printed even when some lookups failed; the failure is reported afterwards and
    // the exit code is 1.
    OutputTable table(ctx.out(), ctx.format(), kKeywordCaptions);
    for (const PromotedKeyword& row : rows)
        table.AddRow(row.Cells());
    if (failed)
        return ctx.RunFailed({ "部分关键词查排名失败" });
    return 0;
}

SHANGQUE_CLI_COMMAND(RunKeywordBids, "keyword-bids", "change bids of a promoted goods item's keywords (yuan)",
    "keyword-bids --plan ID --goods GOODS_ID [--dry-run] WORD=YUAN...  |  --batch YUAN WORD...")
{
    CliArgs a;
    std::string planId, goodsId;
    if (const int code = ParsePlanAndGoods(ctx, args, { "--batch" }, { "--dry-run" }, a, planId, goodsId))
        return code;
    if (a.positional().empty())
        return ctx.UsageError("name the keywords to change");
    // every amount is checked before anything is read or sent
    std::vector<std::pair<std::string, std::string>> changes; // word, yuan text
    // With --batch every positional argument is a whole word given the one batch amount, so no '='
    // is parsed and the amount is checked once.
    const bool batch = a.Has("--batch");
    if (batch && !ParseDecimalUnits(a.Value("--batch"), kThousandths))
        return ctx.UsageError(std::string(PromotedGoods::kBadBidPrefix) + a.Value("--batch"));
    for (const std::string& item : a.positional()) {
        if (batch) {
            changes.emplace_back(item, a.Value("--batch"));
            continue;
        }
        // rfind splits at the last '=', so a word may contain '=': "a=b=1.5" gives word "a=b" and
        // amount "1.5"; "=2" is rejected because it names no word.
        const std::size_t equals = item.rfind('=');
        if (equals == std::string::npos || equals == 0)
            return ctx.UsageError("write each change as WORD=YUAN: " + item);
        const std::string word = item.substr(0, equals);
        const std::string yuan = item.substr(equals + 1);
        // A bad amount is reported with the word after kBadBidPrefix, not the amount text.
        if (!ParseDecimalUnits(yuan, kThousandths))
            return ctx.UsageError(std::string(PromotedGoods::kBadBidPrefix) + word);
        changes.emplace_back(word, yuan);
    }
    GoodsKeywords keywords(ctx);
    if (const int code = keywords.Load(planId, goodsId))
        return code;
    // The write carries every keyword row of the goods item, changed or not; only the named rows
    // get new bids.
    std::vector<KeywordRowText> rows = keywords.RowTexts();
    for (const auto& [word, yuan] : changes) {
        // The first row with the word takes the amount; a word named twice keeps its last amount.
        auto row = std::find_if(rows.begin(), rows.end(), [&](const KeywordRowText& r) { return r.word == word; });
        // An unknown word stops the command with exit 2 before anything is sent.
        if (row == rows.end()) {
            ctx.Message("该宝贝没有推广这个关键词：" + word);
            return 2;
        }
        row->bid = yuan;
    }
    return keywords.Submit(rows, a.Has("--dry-run"));
}

SHANGQUE_CLI_COMMAND(RunAddKeywords, "add-keywords", "add keywords with one bid to a promoted goods item",
    "add-keywords --plan ID --goods GOODS_ID --bid YUAN [--dry-run] WORD...")
{
    CliArgs a;
    std::string planId, goodsId;
    if (const int code = ParsePlanAndGoods(ctx, args, { "--bid" }, { "--dry-run" }, a, planId, goodsId))
        return code;
    // Parsed once; every new row gets this bid formatted back to text.
    const auto bid = ParseDecimalUnits(a.Value("--bid"), kThousandths);
    if (!bid)
        return ctx.UsageError(std::string(PromotedGoods::kBadBidPrefix) + a.Value("--bid"));
    // the words box as the window treats it: duplicates and blank lines dropped, first occurrence kept
    std::vector<std::string> words;
    // Keeps first occurrences in argument order, so "a a b" adds "a" and "b" once each.
    for (const std::string& word : a.positional())
        if (!word.empty() && std::find(words.begin(), words.end(), word) == words.end())
            words.push_back(word);
    if (words.empty())
        return ctx.UsageError("请填写关键词和出价");
    GoodsKeywords keywords(ctx);
    if (const int code = keywords.Load(planId, goodsId))
        return code;
    std::vector<KeywordRowText> rows = keywords.RowTexts();
    std::vector<std::pair<std::string, std::string>> results;
    bool added = false;
    // Each word ends up already listed, refused, or appended; a Failed check stops the whole
    // command with exit 1, and nothing is submitted, not even words that passed earlier.
    for (const std::string& word : words) {
        if (std::any_of(rows.begin(), rows.end(), [&](const KeywordRowText& r) { return r.word == word; })) {
            results.emplace_back(word, "原来已经在推广");
            continue;
        }
        const KeywordCheck check = keywords.engine().CheckKeyword(goodsId, word);
        if (check.status == KeywordCheck::Status::Failed)
            return ctx.RunFailed({ PromotedGoods::kAddFailedMessage, "未提交：" + word });
        if (check.status == KeywordCheck::Status::Refused) {
            results.emplace_back(word, "提示不符合您的商品");
            continue;
        }
        // New rows have an empty keyword id and the bid text FormatDecimalUnits gives.
        rows.push_back({ "", word, FormatDecimalUnits(*bid, kThousandths) });
        // The result text is set before the write; if Submit fails, its code is returned and no
        // result table is printed.
        results.emplace_back(word, a.Has("--dry-run") ? "未提交" : "已提交");
        added = true;
    }
    // When no word was new, nothing is written and only the result table is printed, exit 0.
    if (added) {
        if (const int code = keywords.Submit(rows, a.Has("--dry-run")))
            return code;
    }
    OutputTable table(ctx.out(), ctx.format(), { "关键词", "结果" });
    for (const auto& [word, result] : results)
        table.AddRow({ word, result });
    return 0;
}

SHANGQUE_CLI_COMMAND(RunDeleteKeywords, "delete-keywords", "remove keywords from a promoted goods item",
    "delete-keywords --plan ID --goods GOODS_ID [--dry-run] WORD...")
{
    CliArgs a;
    std::string planId, goodsId;
    if (const int code = ParsePlanAndGoods(ctx, args, {}, { "--dry-run" }, a, planId, goodsId))
        return code;
    if (a.positional().empty())
        return ctx.UsageError("请勾选要删除的词");
    GoodsKeywords keywords(ctx);
    if (const int code = keywords.Load(planId, goodsId))
        return code;
    std::vector<KeywordRowText> rows = keywords.RowTexts();
    // The set drops repeated names; every name must match a listed keyword, or the command exits 2
    // before any write.
    const std::set<std::string> doomed(a.positional().begin(), a.positional().end());
    for (const std::string& word : doomed) {
        if (std::none_of(rows.begin(), rows.end(), [&](const KeywordRowText& r) { return r.word == word; })) {
            ctx.Message("该宝贝没有推广这个关键词：" + word);
            return 2;
        }
    }
    // Removes every row carrying a named word, including repeated rows of the same word.
    std::erase_if(rows, [&](const KeywordRowText& r) { return doomed.count(r.word) != 0; });
    if (rows.empty())
        return ctx.RunFailed({ kDeleteAllMessage });
    return keywords.Submit(rows, a.Has("--dry-run"));
}
