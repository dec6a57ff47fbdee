/*
 * Reads the platform's answers about a search plan's goods and one goods item's keywords, turns
 * the grid's counts into ratio texts, and prepares and sends keyword bid submits. PromotedGoods
 * holds the session. Each Load method posts a request, then tests in turn that an answer arrived,
 * that its status is below 400 with merchant success, and that the static reader could read it,
 * stopping with a message at the first failure. KeywordSet::Prepare builds the rows and the change
 * list from the loaded set, then passes them to PrepareKeywordBids, which checks them and builds
 * the body. SubmitKeywordBids checks the shop, journals before posting and completes the journal
 * entry with the verdict.
 */
#include "backend/PromotedGoods.h"

#include "backend/AnswerJson.h"
#include "extract/RegexMatcher.h"
#include "store/WriteJournal.h"
#include "util/Money.h"
#include "util/Text.h"
#include "web/PlatformRefusal.h"
#include "web/PlatformSession.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace shangque {

namespace {

// Group 1 is the word as JSON-escaped text, group 2 the heat and group 3 the score. Only entries
// whose members appear in exactly this order, with no spaces between them, match.
constexpr const char* kRecommendedPattern = R"re(\{"word":"(.*?)","heat":(\d+),"score":(\d+)\})re";

// a / b to 2 decimals, half up, as shortest text; b > 0, a >= 0.
std::string RatioText(std::int64_t a, std::int64_t b, std::int64_t scale)
{
    // hundredths of (a * scale / b), rounded half up
    const __int128 numerator = static_cast<__int128>(a) * scale * 100 * 2 + b;
    // Adding b and dividing by 2b rounds half up. Example: a=5, b=3, scale 1 gives (5·200+3)/6 =
    // 1003/6 = 167 hundredths, shown as 1.67. __int128 keeps a·scale·200 from overflowing before
    // the division.
    const __int128 hundredths = numerator / (static_cast<__int128>(b) * 2);
    return FormatDecimalUnits(static_cast<std::int64_t>(hundredths), kHundredths);
}

} // namespace

// Spend and turnover are shown from thousandths. The three ratio cells are computed from the raw
// integers, so rounding happens once.
std::vector<std::string> PlanGoodsRow::Cells(int number) const
{
    return { std::to_string(number), picture, goods_id, keywords_num, std::to_string(impressions),
        std::to_string(clicks), FormatDecimalUnits(spend, kThousandths), FormatDecimalUnits(turnover, kThousandths),
        PromotedGoods::RoiText(turnover, spend), PromotedGoods::ClickRateText(clicks, impressions),
        PromotedGoods::ClickCostText(spend, clicks), title };
}

std::string PromotedGoods::RoiText(std::int64_t turnover, std::int64_t spend)
{
    // A zero or negative spend cannot divide: "0" when turnover is also 0, "-" otherwise. Both
    // figures are in thousandths, so the units cancel. Example: 12500/5000 gives 250 hundredths,
    // which is 2.5.
    if (spend <= 0)
        return turnover == 0 ? "0" : "-";
    return RatioText(turnover, spend, 1);
}

std::string PromotedGoods::ClickRateText(std::int64_t clicks, std::int64_t impressions)
{
    if (impressions <= 0)
        return clicks == 0 ? "0%" : "-";
    // Scale 100 turns the ratio into a percentage. Example: 3 clicks over 7 impressions gives
    // (3·100·200+7)/14 = 4286 hundredths, shown as 42.86%.
    return RatioText(clicks, impressions, 100) + "%";
}

std::string PromotedGoods::ClickCostText(std::int64_t spend, std::int64_t clicks)
{
    if (clicks <= 0)
        return spend == 0 ? "0" : "-";
    // spend is in thousandths: yuan per click = spend / (clicks * 1000)
    const __int128 numerator = static_cast<__int128>(spend) * 2 + static_cast<__int128>(clicks) * 10;
    // This is hundredths of spend/(clicks·1000) rounded half up, i.e. (2·spend +
    // 10·clicks)/(20·clicks). Example: spend 1235 with 1 click gives 2480/20 = 124, so 1.24 yuan;
    // spend 1234 gives 123, so 1.23.
    const __int128 hundredths = numerator / (static_cast<__int128>(clicks) * 20);
    return FormatDecimalUnits(static_cast<std::int64_t>(hundredths), kHundredths);
}

// Only a reference is kept, so the session must outlive this object.
PromotedGoods::PromotedGoods(PlatformSession& session)
    : m_session(session)
{
}

std::vector<PlanGoodsRow> PromotedGoods::ParsePlanGoods(std::string_view body, bool* readOk)
{
    using namespace answer_json;
    std::vector<PlanGoodsRow> rows;
    if (readOk)
        *readOk = false;
    // Parsing does not throw on bad text. A body that is not JSON yields a value that is not an
    // object, and that returns no rows with readOk false.
    const Json answer = Json::parse(body.begin(), body.end(), nullptr, false);
    if (!answer.is_object())
        return rows;
    const std::vector<const Json*> entries = ObjectsWith(answer, "planGoodsId");
    if (entries.empty() && !HasList(answer))
        return rows; // no list at all: not a plan without goods
    for (const Json* entry : entries) {
        PlanGoodsRow row;
        const auto planGoodsId = IdMember(*entry, "planGoodsId");
        const auto goodsId = IdMember(*entry, "goodsId");
        const auto title = TextMember(*entry, "goodsName");
        const auto bid = IdMember(*entry, "bid");
        const auto keywords = WholeMember(*entry, "keywordsNum");
        const auto impressions = WholeMember(*entry, "imprNum");
        const auto clicks = WholeMember(*entry, "clickNum");
        const auto spend = WholeMember(*entry, "totalSpend");
        const auto turnover = WholeMember(*entry, "payGmv");
        // Every grid and write member is required, and both ids must be number ids. The picture is
        // the only optional member, defaulting to "" below.
        if (!planGoodsId || !goodsId || !title || !bid || !keywords || !impressions || !clicks || !spend || !turnover
            || !PromotionRequests::IsNumberId(*planGoodsId) || !PromotionRequests::IsNumberId(*bid)) {
            rows.clear(); // one entry that cannot be read makes the whole list unreadable
            return rows;
        }
        row.plan_goods_id = *planGoodsId;
        row.goods_id = *goodsId;
        row.title = *title;
        row.goods_bid = *bid;
        row.keywords_num = std::to_string(*keywords);
        row.picture = TextMember(*entry, "hdThumbUrl").value_or("");
        // The counts stay integers so the ratio texts can be computed exactly from them.
        row.impressions = *impressions;
        row.clicks = *clicks;
        row.spend = *spend;
        row.turnover = *turnover;
        rows.push_back(std::move(row));
    }
    if (readOk)
        *readOk = true;
    return rows;
}

PlanGoodsResult PromotedGoods::LoadPlanGoods(const std::string& planId, std::stop_token stop)
{
    PlanGoodsResult result;
    // This also catches an empty id, i.e. no plan selected, before any request is sent.
    if (!IsDigitId(planId)) {
        result.message = "请先选中一个推广计划";
        return result;
    }
    // Only this request passes kGoodsTimeoutSeconds; the other posts use the call's default.
    const PromotionAnswer answer = PromotionRequests::Post(m_session, PromotionRequests::kPlanGoodsPath,
        PromotionRequests::PlanDetailBody(planId), stop, kGoodsTimeoutSeconds);
    if (!answer.arrived) {
        result.message = std::string(kGoodsFailedMessage) + "：" + answer.failure;
        return result;
    }
    if (answer.status >= 400 || !MerchantSucceeded(answer.body)) {
        result.message = std::string(kGoodsFailedMessage) + "：" + UnreadableAnswerMessage(answer.status, answer.body);
        return result;
    }
    bool read = false;
    // The success test has already passed here, so a false read means an entry lacked a member or
    // there was no list at all.
    result.rows = ParsePlanGoods(answer.body, &read);
    if (!read) {
        result.message = std::string(kGoodsFailedMessage) + "：" + UnreadableAnswerMessage(answer.status, answer.body);
        return result;
    }
    result.ok = true;
    if (result.rows.empty())
        result.message = kNoGoodsMessage; // an empty plan is not a failure
    return result;
}

std::vector<PromotedKeyword> PromotedGoods::ParseGoodsKeywords(std::string_view body, bool& complete)
{
    using namespace answer_json;
    std::vector<PromotedKeyword> rows;
    // The flag stays false for every early return. Only the count test at the end sets it.
    complete = false;
    const Json answer = Json::parse(body.begin(), body.end(), nullptr, false);
    if (!answer.is_object())
        return rows;
    const std::vector<const Json*> entries = ObjectsWith(answer, "word");
    for (const Json* entry : entries) {
        const auto id = IdMember(*entry, "id");
        const auto word = TextMember(*entry, "word");
        const auto heat = WholeMember(*entry, "heat");
        const auto bid = WholeMember(*entry, "bid");
        if (!id || !word || !heat || !bid || !PromotionRequests::IsNumberId(*id))
            return rows; // an entry no submit could send back unchanged
        PromotedKeyword row;
        row.keyword_id = *id;
        row.word = *word;
        row.heat = std::to_string(*heat);
        row.bid = FormatDecimalUnits(*bid, kThousandths);
        rows.push_back(std::move(row));
    }
    // No entries and no list is unreadable. An empty list, however, goes on to the count test and
    // can be complete with no rows.
    if (entries.empty() && !HasList(answer))
        return rows;
    // The answer's own count: fewer entries than it names is a partial list, and a submit from it would
    // delete the keywords that are missing.
    std::optional<std::int64_t> total;
    // "total" is looked for inside the "result" object first, then at the top level.
    if (const auto result = answer.find("result"); result != answer.end() && result->is_object())
        total = WholeMember(*result, "total");
    if (!total)
        total = WholeMember(answer, "total");
    // Example: total 320 with 300 rows read is incomplete. With no total at all, the list is taken
    // as complete.
    complete = !total || *total <= static_cast<std::int64_t>(rows.size());
    return rows;
}

void PromotedGoods::ParseRecommendedWords(std::string_view body, std::vector<std::pair<std::string, int>>& table)
{
    RegexMatcher matcher;
    // The text is scanned with the regex rather than parsed, so each match is read on its own.
    if (!matcher.Execute(kRecommendedPattern, body))
        return;
    for (int i = 1; i <= matcher.MatchCount(); ++i) {
        const auto score = ParseWholeUnits(matcher.SubMatchView(i, 3));
        // A score that is not whole, or above 1000000, is skipped. This keeps the cast to int in
        // range.
        if (!score || *score > 1000000)
            continue;
        table.emplace_back(PromotionRequests::DecodeJsonText(matcher.SubMatchView(i, 1)), static_cast<int>(*score));
    }
}

GoodsKeywordsResult PromotedGoods::LoadGoodsKeywords(
    const KeywordSetOrigin& origin, const std::string& title, std::stop_token stop)
{
    GoodsKeywordsResult result;
    // The shop is stamped with the session's current mall id, so a submit can later refuse when
    // the login has changed shops.
    result.state.origin = origin;
    result.state.origin.shop = m_session.MallId();
    // The state stays Failed on every early return. Only a fully scored list reaches Complete.
    result.state.load = KeywordListState::Load::Failed;
    if (!PromotionRequests::IsNumberId(origin.plan_goods_id) || !PromotionRequests::IsNumberId(origin.goods_id)) {
        result.message = kKeywordsFailedMessage;
        return result;
    }
    std::vector<std::pair<std::string, int>> recommended;
    bool recommendedFailed = false;
    // An answer that arrives is parsed without any success test. Once any request fails to arrive,
    // recommendedFailed stays true for the rest of the load.
    auto loadRecommended = [&](const std::string& name) {
        const PromotionAnswer words = PromotionRequests::Post(m_session, PromotionRequests::kRecommendedWordsPath,
            PromotionRequests::RecommendedWordsBody(origin.goods_id, name), stop);
        if (!words.arrived)
            recommendedFailed = true;
        else
            ParseRecommendedWords(words.body, recommended);
    };
    // The pointer points into `recommended` and is only valid until the next loadRecommended
    // appends to it. Each use below reads it before that can happen.
    auto findScore = [&](const std::string& word) -> const int* {
        for (const auto& [known, score] : recommended)
            if (known == word)
                return &score;
        return nullptr;
    };

    // One request for the title's recommendations covers many words at once, so fewer per-word
    // requests follow.
    loadRecommended(title);
    const PromotionAnswer answer = PromotionRequests::Post(m_session, PromotionRequests::kGoodsKeywordsPath,
        PromotionRequests::GoodsKeywordsBody(origin.plan_goods_id, kKeywordsPage), stop);
    if (!answer.arrived) {
        result.message = std::string(kKeywordsFailedMessage) + "（" + answer.failure + "）";
        return result;
    }
    if (answer.status >= 400 || !MerchantSucceeded(answer.body)) {
        result.message
            = std::string(kKeywordsFailedMessage) + "（" + UnreadableAnswerMessage(answer.status, answer.body) + "）";
        return result;
    }
    bool complete = false;
    std::vector<PromotedKeyword> rows = ParseGoodsKeywords(answer.body, complete);
    // With a partial list (some rows read), the merchant is told to refresh rather than that
    // reading failed. The state stays Failed either way.
    if (!complete) {
        result.message = rows.empty() ? std::string(kKeywordsFailedMessage) : std::string(kPartialKeywordsMessage);
        return result;
    }
    for (PromotedKeyword& row : rows) {
        // Checked on every row because each unmatched word can cost another request.
        if (stop.stop_requested()) {
            result.message = kKeywordsFailedMessage;
            return result;
        }
        const int* score = findScore(row.word);
        if (!score) {
            loadRecommended(row.word);
            score = findScore(row.word);
        }
        // Example: a score of 4 is shown as "100". A word with no score shows "查询失败" if any
        // recommended request failed, and "未知" otherwise.
        row.quality = score ? std::to_string(static_cast<long long>(*score) * kQualityFactor)
                            : (recommendedFailed ? kQualityFailed : kUnknownQuality);
    }
    result.state.load = KeywordListState::Load::Complete;
    // Example: exactly 300 rows sets the flag, because keywords past the page may exist and a
    // submit would drop them.
    result.state.at_page_limit = rows.size() >= static_cast<std::size_t>(kKeywordsPage);
    result.rows = std::move(rows);
    return result;
}

KeywordCheck PromotedGoods::ParseKeywordCheck(std::string_view body)
{
    KeywordCheck check;
    // The check is done by text search, not JSON. Any answer that is not recognised keeps status
    // Failed.
    if (body.find("\"success\":false,") != std::string_view::npos || !MerchantSucceeded(body))
        return check;
    if (body.find("\"pass\":1,") != std::string_view::npos) {
        check.status = KeywordCheck::Status::Pass;
        // The heat is the text up to the next "}". Anything that is not a whole number is cleared,
        // leaving Pass with an empty heat.
        check.heat = TextBetween(body, "\"heat\":", "}");
        if (!ParseWholeUnits(check.heat))
            check.heat.clear();
    } else if (body.find("\"pass\":0,") != std::string_view::npos) {
        check.status = KeywordCheck::Status::Refused;
    }
    return check;
}

KeywordCheck PromotedGoods::CheckKeyword(const std::string& goodsId, const std::string& word, std::stop_token stop)
{
    // A bad goods id or a missing answer gives the default check, whose status is Failed. A bad id
    // returns before any request.
    if (!PromotionRequests::IsNumberId(goodsId))
        return {};
    const PromotionAnswer answer = PromotionRequests::Post(
        m_session, PromotionRequests::kCheckKeywordPath, PromotionRequests::CheckKeywordBody(goodsId, word), stop);
    if (!answer.arrived)
        return {};
    return ParseKeywordCheck(answer.body);
}

BidsResult PromotedGoods::SubmitKeywordBids(const PreparedBids& bids, std::stop_token stop)
{
    BidsResult result;
    // An empty body is refused even when ok is set. The message is whatever the preparation left.
    if (!bids.ok || bids.body.empty()) {
        result.message = bids.message;
        return result;
    }
    // The set's shop was stamped at load time, so a shop switch since then blocks the write.
    if (bids.origin.shop != m_session.MallId()) {
        result.message = kShopChangedMessage;
        return result;
    }
    // On record before it leaves: a journal that cannot be written stops the write.
    std::vector<JournalEntry> entries;
    auto entry = [&](const char* tool, const std::string& word, const std::string& oldBid, const std::string& newBid) {
        entries.push_back({ 0, {}, bids.origin.shop, tool, bids.origin.plan_id, bids.origin.plan_name,
            bids.origin.goods_id, word, oldBid, newBid, {} });
    };
    for (const KeywordChange& change : bids.changes)
        entry(change.Tool(), change.word, change.old_bid, change.new_bid);
    // Bids prepared from rows alone carry no changes. They still get one journal line, naming the
    // number of keywords.
    if (entries.empty())
        entry("提交出价", "", "", std::to_string(bids.submit.keywords.size()) + "个关键词");
    WriteJournal journal;
    if (!journal.Begin(entries)) {
        result.message = WriteJournal::kUnwritablePrefix + journal.Error();
        return result;
    }
    const PromotionAnswer answer
        = PromotionRequests::Post(m_session, PromotionRequests::kKeywordBidsPath, bids.body, stop);
    const WriteVerdict verdict
        = answer.arrived ? JudgeWriteAnswer(answer.status, answer.body) : WriteVerdict { false, answer.failure };
    // The journal entry is completed before either outcome returns, so every sent write has a
    // result on record.
    journal.Finish(entries, JournalResultText(verdict.ok, verdict.failure));
    if (!verdict.ok) {
        result.message = "失败！" + verdict.failure + "\r\n请重新点下 读取计划";
        return result;
    }
    result.ok = true;
    result.message = kSubmitDoneMessage;
    return result;
}

PreparedBids PrepareKeywordBids(const KeywordListState& state, const std::vector<KeywordRowText>& rows)
{
    PreparedBids prepared;
    // Checks run in this order, and the first failing one gives the message.
    if (state.load != KeywordListState::Load::Complete) {
        prepared.message = PromotedGoods::kKeywordsFailedMessage;
        return prepared;
    }
    if (rows.empty()) {
        prepared.message = PromotedGoods::kEmptyListMessage;
        return prepared;
    }
    // The plan, goods item and goods-level bid come from the loaded state, never from the rows.
    KeywordBidsSubmit submit { state.origin.plan_id, state.origin.plan_goods_id, state.origin.goods_bid, {} };
    for (const KeywordRowText& row : rows) {
        if (row.word.empty()) {
            prepared.message = PromotedGoods::kEmptyWordMessage;
            return prepared;
        }
        // An empty id is allowed: it marks a word added in this submit.
        if (!row.keyword_id.empty() && !PromotionRequests::IsNumberId(row.keyword_id)) {
            prepared.message = PromotedGoods::kBadKeywordIdPrefix + row.word;
            return prepared;
        }
        const auto bid = ParseDecimalUnits(row.bid, kThousandths);
        if (!bid) {
            prepared.message = PromotedGoods::kBadBidPrefix + row.bid + "（" + row.word + "）";
            return prepared;
        }
        submit.keywords.push_back({ row.keyword_id, row.word, *bid });
    }
    // An empty body from the builder refuses the submit like any other failed check.
    prepared.body = PromotionRequests::KeywordBidsBody(submit);
    if (prepared.body.empty()) {
        prepared.message = PromotedGoods::kKeywordsFailedMessage;
        return prepared;
    }
    prepared.ok = true;
    // A full page loaded still prepares the submit, but confirm_page asks the caller to confirm
    // before sending.
    prepared.confirm_page = state.at_page_limit;
    prepared.origin = state.origin;
    prepared.submit = std::move(submit);
    return prepared;
}

std::string KeywordChange::Text() const
{
    // Kind::Bid breaks out of the switch to the shared arrow form below.
    switch (kind) {
    case Kind::Added:
        return "新增 " + word + " " + new_bid;
    case Kind::Removed:
        return "删除 " + word + "（原出价 " + old_bid + "）";
    case Kind::Bid:
        break;
    }
    return word + "：" + old_bid + " → " + new_bid;
}

const char* KeywordChange::Tool() const
{
    // These names are written as the journal's tool for each change.
    return kind == Kind::Added ? "添加关键词" : kind == Kind::Removed ? "删除关键词" : "修改出价";
}

std::string PreparedBids::ChangeList() const
{
    std::string text;
    for (const KeywordChange& change : changes)
        text += change.Text() + "\n";
    return text;
}

std::string PreparedBids::UnusualQuestion() const
{
    std::string named;
    for (const KeywordChange& change : changes)
        if (change.unusual)
            named += (named.empty() ? "" : "，") + change.word + " " + change.old_bid + " → " + change.new_bid + "元";
    return named.empty() ? std::string() : "出价异常：" + named + "，超过原出价的10倍，确定提交？";
}

const PromotedKeyword* KeywordSet::Find(const std::string& keywordId) const
{
    for (const PromotedKeyword& row : m_loaded.rows)
        if (row.keyword_id == keywordId)
            return &row;
    return nullptr;
}

PreparedBids KeywordSet::Prepare(const std::vector<std::pair<std::string, std::string>>& bids,
    const std::vector<std::string>& removed, const std::vector<std::pair<std::string, std::string>>& added) const
{
    PreparedBids refused;
    // An incomplete set is refused with the load's own message when there is one.
    if (!Complete()) {
        refused.message = m_loaded.message.empty() ? PromotedGoods::kKeywordsFailedMessage : m_loaded.message;
        return refused;
    }
    // Every typed id must be a loaded keyword. One unknown id refuses the whole submit before
    // anything is built.
    for (const auto& [id, text] : bids) {
        if (!Find(id)) { // only the loaded keywords can be changed
            refused.message = std::string(PromotedGoods::kBadKeywordIdPrefix) + id;
            return refused;
        }
    }
    std::vector<KeywordRowText> rows;
    std::vector<KeywordChange> changes;
    for (const PromotedKeyword& row : m_loaded.rows) {
        // A removed row is left out of the submit, which replaces the whole set, and recorded with
        // its old bid.
        if (std::find(removed.begin(), removed.end(), row.keyword_id) != removed.end()) {
            changes.push_back({ KeywordChange::Kind::Removed, row.word, row.bid, {}, false });
            continue;
        }
        std::string bid = row.bid;
        // If one id is typed twice, the last pair wins.
        for (const auto& [id, text] : bids)
            if (id == row.keyword_id)
                bid = text;
        const auto typed = ParseDecimalUnits(bid, kThousandths);
        if (!typed) {
            refused.message = PromotedGoods::kBadBidPrefix + bid + "（" + row.word + "）";
            return refused;
        }
        const auto old = ParseDecimalUnits(row.bid, kThousandths);
        // Only a different value counts as a change. "0.50" against a loaded "0.5" records
        // nothing. The unusual flag needs an old bid that parses.
        if (!old || *old != *typed) {
            const std::string shown = FormatDecimalUnits(*typed, kThousandths);
            changes.push_back(
                { KeywordChange::Kind::Bid, row.word, row.bid, shown, old && UnusualRaise(*old, *typed) });
        }
        // The row keeps the typed text, and PrepareKeywordBids parses it again.
        rows.push_back({ row.keyword_id, row.word, bid });
    }
    for (const auto& [word, bid] : added) {
        // An added word with an unreadable bid still goes in. PrepareKeywordBids then refuses it,
        // and until then the change shows the raw text.
        rows.push_back({ {}, word, bid });
        const auto typed = ParseDecimalUnits(bid, kThousandths);
        changes.push_back(
            { KeywordChange::Kind::Added, word, {}, typed ? FormatDecimalUnits(*typed, kThousandths) : bid, false });
    }
    // A removal or an added word on its own is enough; only a submit that changes nothing at all
    // is refused.
    if (changes.empty()) {
        refused.message = PromotedGoods::kNoChangeMessage;
        return refused;
    }
    PreparedBids prepared = PrepareKeywordBids(m_loaded.state, rows);
    // Changes are attached only to an ok preparation.
    if (prepared.ok)
        prepared.changes = std::move(changes);
    return prepared;
}

} // namespace shangque
