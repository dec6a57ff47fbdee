// The paid-promotion tools of the tab "直通车管理" without a window: balance, plans, a plan's figures and
// limit, its goods, a goods item's keywords with their ranks, bid changes, adding and deleting keywords.
// All read the merchant cookie text of --cookies-file and write the renewed text back. Every write is
// checked completely before anything goes out; --dry-run prints "path<TAB>body" of the write instead of
// sending it, after the list of changes ("女鞋：0.35 → 0.5"). A typed bid or limit more than 10 times the old
// one, or a limit below today's spend, is refused (exit 2) unless --force is given. Every write is journaled
// (`journal` lists them). Exit codes: 0 done, 1 failed or refused (the platform's text on standard error),
// 2 bad input.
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

const std::vector<std::string> kGoodsCaptions { "序号", "主图", "宝贝id", "关键词数", "实时展现", "实时点击",
    "实时花费", "成交金额", "ROI", "点击率", "平均点击花费", "标题" };
const std::vector<std::string> kKeywordCaptions { "关键词id", "关键词", "热度", "质量分", "出价(元)", "排名[推广位]",
    "查排名时间" };
constexpr const char* kDeleteAllMessage = "不能删除全部关键词：至少要留一个";
constexpr const char* kPageLimitRefusal = "该宝贝的关键词正好读取到一页（300个），提交会丢掉读取不到的关键词，未提交";

// The merchant login of the cookies file; the renewed cookie text goes back when the command ends, whichever
// way it returns.
class CookieSession {
public:
    explicit CookieSession(const CliContext& ctx)
        : m_ctx(ctx)
    {
    }
    ~CookieSession() { m_login.SaveIfRenewed(m_ctx); }
    bool Load() { return m_login.Load(m_ctx); }
    // For a write: the login and its shop, which the write is bound to and journaled with.
    bool LoadForWrite() { return m_login.Load(m_ctx) && m_login.ReadShop(m_ctx); }
    PlatformSession& session() { return m_login.session(); }

private:
    const CliContext& m_ctx;
    MerchantCookies m_login;
};

void PrintWrite(const CliContext& ctx, const std::string& path, const std::string& body)
{
    ctx.out() << path << '\t' << body << '\n';
}

// Reads the options of a keyword command (--plan and --goods besides its own `valued` and `flags`) and
// checks --plan and --goods; 0 or the usage error's exit code.
int ParsePlanAndGoods(CliContext& ctx, const std::vector<std::string>& args, std::vector<std::string> valued,
    const std::vector<std::string>& flags, CliArgs& a, std::string& planId, std::string& goodsId)
{
    valued.insert(valued.begin(), { "--plan", "--goods" });
    std::string error;
    if (!a.Parse(args, valued, flags, error))
        return ctx.UsageError(error);
    planId = a.Value("--plan");
    goodsId = a.Value("--goods");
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
        if (!m_cookies.LoadForWrite())
            return 1;
        const PlanGoodsResult grid = m_engine.LoadPlanGoods(planId);
        if (!grid.ok)
            return m_ctx.RunFailed({ grid.message });
        const auto found = std::find_if(
            grid.rows.begin(), grid.rows.end(), [&](const PlanGoodsRow& row) { return row.goods_id == goodsId; });
        if (found == grid.rows.end()) {
            m_ctx.Message("宝贝" + goodsId + "不在计划" + planId + "中");
            return 2;
        }
        GoodsKeywordsResult list = m_engine.LoadGoodsKeywords(KeywordSetOrigin::Of(planId, *found), found->title);
        if (list.state.load != KeywordListState::Load::Complete)
            return m_ctx.RunFailed({ list.message });
        m_rows = list.rows;
        m_set = std::make_unique<KeywordSet>(std::move(list));
        return 0;
    }

    PromotedGoods& engine() { return m_engine; }
    std::vector<PromotedKeyword>& rows() { return m_rows; }
    // The loaded keyword id of a word; "" when the goods item does not promote it.
    std::string IdOf(const std::string& word) const
    {
        for (const PromotedKeyword& row : m_set->rows())
            if (row.word == word)
                return row.keyword_id;
        return {};
    }

    // Prepares the change from the loaded set and sends it (or prints it with --dry-run): 0, 1 with the
    // reason printed, or 2 for a typed bid above 10 times its old one without --force.
    int Submit(const std::vector<std::pair<std::string, std::string>>& bids, const std::vector<std::string>& removed,
        const std::vector<std::pair<std::string, std::string>>& added, bool dryRun, bool force)
    {
        const PreparedBids prepared = m_set->Prepare(bids, removed, added);
        if (!prepared.ok)
            return m_ctx.RunFailed({ prepared.message });
        if (prepared.confirm_page)
            return m_ctx.RunFailed({ kPageLimitRefusal });
        if (dryRun) {
            m_ctx.out() << prepared.ChangeList();
            PrintWrite(m_ctx, PromotionRequests::kKeywordBidsPath, prepared.body);
        }
        if (const std::string unusual = prepared.UnusualQuestion(); !unusual.empty() && !force) {
            m_ctx.Message(unusual);
            m_ctx.Message("未提交：确认无误请加 --force");
            return 2;
        }
        if (dryRun)
            return 0;
        const BidsResult result = m_engine.SubmitKeywordBids(prepared);
        m_ctx.Message(result.message);
        return result.ok ? 0 : 1;
    }

private:
    const CliContext& m_ctx;
    CookieSession m_cookies;
    PromotedGoods m_engine;
    std::unique_ptr<KeywordSet> m_set;
    std::vector<PromotedKeyword> m_rows; // for listing (ranks are filled in here)
};

} // namespace

SHANGQUE_CLI_COMMAND(RunBalance, "balance", "cash and coupon balance of the promotion account", "balance")
{
    if (!args.empty())
        return ctx.UsageError("balance takes no arguments");
    CookieSession cookies(ctx);
    if (!cookies.Load())
        return 1;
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
    PlanKind kind = PlanKind::Search;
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
    PlanKind kind = PlanKind::Search;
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
    if (!result.found)
        return ctx.RunFailed({ "计划" + planId + "不在今日实时数据的前100个计划中" });
    OutputTable table(ctx.out(), ctx.format(), { "计划实时消耗(元)", "该计划限额(元)" });
    table.AddRow({ FormatDecimalUnits(result.figures.spend, kThousandths),
        FormatDecimalUnits(result.figures.limit, kThousandths) });
    return 0;
}

SHANGQUE_CLI_COMMAND(RunSetPlanLimit, "set-plan-limit",
    "change a plan's daily limit (yuan); the old limit is read first. Below today's spend or above 10 times the "
    "old limit needs --force",
    "set-plan-limit --kind search|scene --plan ID --limit YUAN [--dry-run] [--force]")
{
    CliArgs a;
    std::string error;
    if (!a.Parse(args, { "--kind", "--plan", "--limit" }, { "--dry-run", "--force" }, error))
        return ctx.UsageError(error);
    PlanKind kind = PlanKind::Search;
    if (!PlanKindFromWord(a.Value("--kind"), kind))
        return ctx.UsageError("give --kind search or --kind scene");
    if (!a.positional().empty())
        return ctx.UsageError("unexpected argument " + a.positional().front());
    const std::string planId = a.Value("--plan");
    if (const PlanLimitWrite checked = PromotionPlans::PreparePlanLimit(kind, planId, a.Value("--limit")); !checked.ok)
        return ctx.UsageError(checked.message);
    CookieSession cookies(ctx);
    if (!cookies.LoadForWrite())
        return 1;
    // The plan's figures first: the journal gets the old limit, and the questions today's spend.
    PromotionPlans plans(cookies.session());
    const FiguresResult figures = plans.LoadPlanFigures(kind, planId);
    if (!figures.ok)
        return ctx.RunFailed({ figures.message });
    if (!figures.found)
        return ctx.RunFailed({ PromotionPlans::kNotInListMessage, "未提交" });
    const LoadedPlanFigures loaded { kind, cookies.session().MallId(), planId, figures.plan_name, figures.figures };
    const PlanLimitWrite write = PromotionPlans::PreparePlanLimit(loaded, a.Value("--limit"));
    if (!write.ok)
        return ctx.UsageError(write.message);
    if (a.Has("--dry-run")) {
        ctx.out() << write.ChangeText() << '\n';
        PrintWrite(ctx, write.path, write.body);
    }
    if (const auto questions = write.Questions(); !questions.empty() && !a.Has("--force")) {
        for (const std::string& question : questions)
            ctx.Message(question);
        ctx.Message("未提交：确认无误请加 --force");
        return 2;
    }
    if (a.Has("--dry-run"))
        return 0;
    const WriteResult result = plans.SubmitPlanLimit(write);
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
    int number = 0;
    for (const PlanGoodsRow& row : result.rows)
        table.AddRow(row.Cells(++number));
    if (result.rows.empty())
        ctx.Message(result.message); // "该计划暂无推广宝贝": an empty plan, not a failure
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
        PromotedRankCheck::Run(finder, gate, goodsId, words, {}, [&](const PromotedRankCheck::Answer& answer) {
            failed = failed || answer.failed;
            for (PromotedKeyword& row : rows) // by word: the answer names its keyword
                if (row.word == answer.word) {
                    row.rank = answer.slot_text;
                    row.time = answer.time;
                }
        });
    }
    OutputTable table(ctx.out(), ctx.format(), kKeywordCaptions);
    for (const PromotedKeyword& row : rows)
        table.AddRow(row.Cells());
    if (failed)
        return ctx.RunFailed({ "部分关键词查排名失败" });
    return 0;
}

SHANGQUE_CLI_COMMAND(RunKeywordBids, "keyword-bids", "change bids of a promoted goods item's keywords (yuan)",
    "keyword-bids --plan ID --goods GOODS_ID [--dry-run] [--force] WORD=YUAN...  |  --batch YUAN WORD...")
{
    CliArgs a;
    std::string planId, goodsId;
    if (const int code = ParsePlanAndGoods(ctx, args, { "--batch" }, { "--dry-run", "--force" }, a, planId, goodsId))
        return code;
    if (a.positional().empty())
        return ctx.UsageError("name the keywords to change");
    // every amount is checked before anything is read or sent
    std::vector<std::pair<std::string, std::string>> changes; // word, yuan text
    const bool batch = a.Has("--batch");
    if (batch && !ParseDecimalUnits(a.Value("--batch"), kThousandths))
        return ctx.UsageError(std::string(PromotedGoods::kBadBidPrefix) + a.Value("--batch"));
    for (const std::string& item : a.positional()) {
        if (batch) {
            changes.emplace_back(item, a.Value("--batch"));
            continue;
        }
        const std::size_t equals = item.rfind('=');
        if (equals == std::string::npos || equals == 0)
            return ctx.UsageError("write each change as WORD=YUAN: " + item);
        const std::string word = item.substr(0, equals);
        const std::string yuan = item.substr(equals + 1);
        if (!ParseDecimalUnits(yuan, kThousandths))
            return ctx.UsageError(std::string(PromotedGoods::kBadBidPrefix) + yuan);
        changes.emplace_back(word, yuan);
    }
    GoodsKeywords keywords(ctx);
    if (const int code = keywords.Load(planId, goodsId))
        return code;
    std::vector<std::pair<std::string, std::string>> bids; // keyword id, yuan
    for (const auto& [word, yuan] : changes) {
        const std::string id = keywords.IdOf(word);
        if (id.empty()) {
            ctx.Message("该宝贝没有推广这个关键词：" + word);
            return 2;
        }
        bids.emplace_back(id, yuan);
    }
    return keywords.Submit(bids, {}, {}, a.Has("--dry-run"), a.Has("--force"));
}

SHANGQUE_CLI_COMMAND(RunAddKeywords, "add-keywords", "add keywords with one bid to a promoted goods item",
    "add-keywords --plan ID --goods GOODS_ID --bid YUAN [--dry-run] WORD...")
{
    CliArgs a;
    std::string planId, goodsId;
    if (const int code = ParsePlanAndGoods(ctx, args, { "--bid" }, { "--dry-run" }, a, planId, goodsId))
        return code;
    const auto bid = ParseDecimalUnits(a.Value("--bid"), kThousandths);
    if (!bid)
        return ctx.UsageError(std::string(PromotedGoods::kBadBidPrefix) + a.Value("--bid"));
    // the words box as the window treats it: duplicates and blank lines dropped, first occurrence kept
    std::vector<std::string> words;
    for (const std::string& word : a.positional())
        if (!word.empty() && std::find(words.begin(), words.end(), word) == words.end())
            words.push_back(word);
    if (words.empty())
        return ctx.UsageError("请填写关键词和出价");
    GoodsKeywords keywords(ctx);
    if (const int code = keywords.Load(planId, goodsId))
        return code;
    std::vector<std::pair<std::string, std::string>> added; // word, yuan
    std::vector<std::pair<std::string, std::string>> results;
    for (const std::string& word : words) {
        if (!keywords.IdOf(word).empty()) {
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
        added.emplace_back(word, FormatDecimalUnits(*bid, kThousandths));
        results.emplace_back(word, a.Has("--dry-run") ? "未提交" : "已提交");
    }
    if (!added.empty()) {
        if (const int code = keywords.Submit({}, {}, added, a.Has("--dry-run"), true))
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
    const std::set<std::string> doomed(a.positional().begin(), a.positional().end());
    std::vector<std::string> removed; // keyword ids
    for (const std::string& word : doomed) {
        const std::string id = keywords.IdOf(word);
        if (id.empty()) {
            ctx.Message("该宝贝没有推广这个关键词：" + word);
            return 2;
        }
        removed.push_back(id);
    }
    if (removed.size() >= keywords.rows().size())
        return ctx.RunFailed({ kDeleteAllMessage });
    return keywords.Submit({}, removed, {}, a.Has("--dry-run"), true);
}
