/*
 * Runs keyword rank lookups in two modes that share the gate's busy flags and its timed lock. In
 * page mode, either StartRankLookup (on a Job worker) or the page-mode RunKeywordRankLookup (on
 * the calling thread) holds keywordLookupBusy around RunPageLookup. RunPageLookup reads the goods
 * summary once, then for each keyword calls LookupKeyword, which reads the search pages, emits
 * rows to the sink and stores the rank in the history. Promotion mode reads only page one of one
 * keyword under promotedLookupBusy and answers with a slot text. Each request and each store takes
 * KeywordFinderLock anew, and every wait gives up when the stop token is set.
 */
#include "ranking/KeywordRankFinder.h"

#include "extract/PageText.h"
#include "extract/Utf8Scan.h"
#include "jobs/Delay.h"
#include "ranking/GoodsSummary.h"
#include "ranking/SearchPageReader.h"
#include "store/KeywordHistory.h"
#include "util/Encoding.h"
#include "util/TimeText.h"
#include "web/Hosts.h"
#include "web/HttpClient.h"

#include <algorithm>
#include <chrono>

namespace shangque {

namespace {

// The wait before a page is retried, and the least gap between the answer of one page and the next
// request.
constexpr std::chrono::milliseconds kPagePause{100};

bool IsBlank(const std::string& text)
{
    // An empty keyword counts as blank too, since all_of is true on an empty range.
    return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t' || c == '\r'; });
}

} // namespace

int KeywordLookupSummary::FailedChecks() const
{
    // A keyword gets this text only when a page failed before any hit on the pages read.
    return static_cast<int>(std::count_if(keywords.begin(), keywords.end(),
        [](const KeywordOutcome& k) { return k.rank == KeywordRankFinder::kFailedText; }));
}

KeywordRankFinder::KeywordRankFinder(KeywordFinderGate& gate, KeywordHistory& history)
    : m_gate(gate), m_history(history)
{
}

KeywordRankFinder::~KeywordRankFinder()
{
    // The worker's lambda uses this object, so it must be stopped and joined before the members go
    // away.
    m_job.Stop();
    m_job.Join();
}

// ---- page mode -------------------------------------------------------------------------------------

KeywordRankFinder::StartResult KeywordRankFinder::StartRankLookup(KeywordLookupInput input,
                                                                  std::shared_ptr<KeywordRankSink> sink)
{
    // The page limit is checked before the running check, so a click with more than six pages is
    // refused and does not stop a running lookup.
    if (input.pages > kMaxPages)
        return {StartOutcome::Refused, kTooManyPagesMessage};
    // A second click while the lookup runs acts as its stop button.
    if (IsLookupRunning()) {
        StopLookup();
        return {StartOutcome::Stopped, {}};
    }
    // With "定时查询" ticked the refusal message is "", because the next timer cycle would only repeat
    // it.
    if (m_gate.promotedLookupBusy.IsBusy())
        return {StartOutcome::Refused, input.timed ? "" : kPromotedBusyMessage};
    if (!m_history.IsOpen())
        return {StartOutcome::Refused, kHistoryClosedMessage};

    // A stopped run may still be winding down (its waits and request end at once) and hold the busy flag:
    // the new run then takes the flag on its worker once the old one has ended, so the UI thread never
    // waits for it.
    const bool previousWindingDown = m_job.Running();
    // This guard stays empty while the previous worker winds down; the worker then takes the flag
    // itself at 179.
    BusyGuard busy;
    if (!previousWindingDown) {
        busy = BusyGuard(m_gate.keywordLookupBusy);
        // The flag is already taken by another page-mode run, for example one started through
        // RunKeywordRankLookup on another thread.
        if (!busy)
            return {StartOutcome::Refused, input.timed ? "" : kPromotedBusyMessage};
    }
    // This makes IsLookupRunning true again for the new job.
    m_stopped = false;
    // The guard is moved into the mutable lambda, so the flag stays held for the whole worker run.
    m_job.Start([this, input = std::move(input), sink = std::move(sink), busy = std::move(busy)](
                    std::stop_token stop, std::uint64_t) mutable {
        if (!busy) {
            busy = BusyGuard(m_gate.keywordLookupBusy);
            if (!busy) {
                // A stopped run reports nothing, which matches the sink rule that Finished is not
                // called after a stop from outside.
                if (!input.timed && !stop.stop_requested())
                    sink->Message(kPromotedBusyMessage);
                if (!stop.stop_requested())
                    sink->Finished(KeywordLookupSummary{});
                return;
            }
        }
        KeywordLookupSummary summary = RunPageLookup(input, *sink, stop);
        // The flag is released before Finished, so code reacting to Finished finds
        // keywordLookupBusy clear.
        busy.Release();
        if (!stop.stop_requested())
            sink->Finished(summary);
    });
    return {StartOutcome::Started, {}};
}

// m_stopped makes this false at once after StopLookup, even while the worker is still winding
// down.
bool KeywordRankFinder::IsLookupRunning() const { return !m_stopped && m_job.Running(); }

void KeywordRankFinder::StopLookup()
{
    m_stopped = true;
    m_job.Stop();
}

void KeywordRankFinder::WaitForLookup() { m_job.Join(); }

// Unlike the worker path, this one calls Finished on every way out, including refusals and stops.
KeywordLookupSummary KeywordRankFinder::RunKeywordRankLookup(const KeywordLookupInput& input, KeywordRankSink& sink,
                                                             std::stop_token stop)
{
    KeywordLookupSummary summary;
    const char* refusal = nullptr;
    // The checks keep the same order as StartRankLookup, except that a held keywordLookupBusy is
    // refused here, because no earlier run is waited for.
    if (input.pages > kMaxPages)
        refusal = kTooManyPagesMessage;
    else if (m_gate.promotedLookupBusy.IsBusy() || m_gate.keywordLookupBusy.IsBusy())
        refusal = input.timed ? "" : kPromotedBusyMessage;
    else if (!m_history.IsOpen())
        refusal = kHistoryClosedMessage;
    if (refusal) {
        // A timed refusal carries an empty text: no message, only Finished.
        if (*refusal)
            sink.Message(refusal);
        sink.Finished(summary);
        return summary;
    }
    BusyGuard busy(m_gate.keywordLookupBusy);
    summary = RunPageLookup(input, sink, stop);
    busy.Release();
    sink.Finished(summary);
    return summary;
}

KeywordLookupSummary KeywordRankFinder::RunPageLookup(const KeywordLookupInput& input, KeywordRankSink& sink,
                                                      std::stop_token stop)
{
    KeywordLookupSummary summary;
    // Blank keywords are dropped first, so a list of only blank lines counts as missing input.
    std::vector<std::string> keywords;
    for (const std::string& keyword : input.keywords)
        if (!IsBlank(keyword))
            keywords.push_back(keyword);
    {
        // The first lock covers only the checks and the sink's start events; a stop while waiting
        // returns with started still false.
        KeywordFinderLock lock(m_gate, stop);
        if (!lock) {
            summary.stopped = true;
            return summary;
        }
        // These early returns leave started false and send no rows.
        if (keywords.empty() || input.goods_id.empty()) {
            sink.Message(kMissingInputMessage);
            return summary;
        }
        if (!IsGoodsId(input.goods_id)) { // it goes into URLs and names a history table
            sink.Message(kBadGoodsIdMessage);
            return summary;
        }
        if (input.clear_before)
            sink.ListCleared();
        sink.LookupStarted();
    }
    // Set only after the checks passed.
    summary.started = true;

    GoodsSummary goods;
    {
        KeywordFinderLock lock(m_gate, stop);
        // If stopped while waiting, goods stays empty and the keyword loop ends at its own stop
        // check.
        if (lock)
            goods = GoodsSummary::Read(input.goods_id, stop);
    }
    // Worked out once and stored with every keyword's rank; it is "" when the summary could not be
    // read.
    const std::string price = goods.PriceYuan();

    for (const std::string& keyword : keywords) {
        KeywordOutcome outcome{keyword, {}, false, {}};
        KeywordSearch search;
        // The last stored record is read before the pages, so this lookup's own record cannot
        // replace it.
        search.previous = m_history.PreviousLookup(input.goods_id, keyword);
        // A stop before or during a keyword ends the run without adding that keyword's outcome,
        // and nothing is stored for it.
        if (stop.stop_requested() || !LookupKeyword(input, keyword, sink, stop, outcome, search)) {
            summary.stopped = true;
            return summary;
        }
        if (outcome.rank != kFailedText) { // a check that read nothing is no rank: nothing is stored
            KeywordFinderLock lock(m_gate, stop);
            if (!lock) {
                summary.stopped = true;
                return summary;
            }
            // The history stores "0" for a keyword that is not on the pages read.
            const std::string rank = outcome.rank == kNotFoundText ? "0" : outcome.rank;
            // The pages read and the last natural and paid places, 0 for none, so a later lookup
            // can compare like with like.
            const KeywordLookupDetail detail{search.pagesRead, std::to_string(search.natural),
                                             std::to_string(search.paid)};
            HistoryResult stored = m_history.StoreKeywordRank(input.goods_id, keyword, rank, goods.sales, price,
                                                              FormatDateTime(LocalNow()), &detail);
            // On a failed store the outcome is added unstored, the remaining keywords are not
            // looked up and completed stays false.
            if (!stored.ok) {
                for (const std::string& message : stored.messages)
                    sink.Message(message);
                sink.Message(kStoreFailedMessage);
                summary.keywords.push_back(outcome);
                return summary;
            }
            outcome.stored = true;
        }
        summary.keywords.push_back(outcome);
    }
    // Only reached when every keyword was looked up; a stop or a store failure returns earlier.
    summary.completed = true;
    return summary;
}

bool KeywordRankFinder::LookupKeyword(const KeywordLookupInput& input, const std::string& keyword,
                                      KeywordRankSink& sink, std::stop_token stop, KeywordOutcome& outcome,
                                      KeywordSearch& search)
{
    // One lock is held across all pages of the keyword, so a promotion-mode check cannot run
    // between its pages.
    KeywordFinderLock lock(m_gate, stop);
    if (!lock)
        return false;
    // paid_only counts only together with show_all.
    const MatchOptions options{input.goods_id, keyword, input.show_all, input.show_all && input.paid_only};
    // The counters run across pages: if page 1 held 499 items, the first item of page 2 is
    // position 500.
    RankCounters counters;
    // Pages below 1 read nothing; the keyword then comes out as not found.
    const int pages = std::clamp(input.pages, 0, kMaxPages);
    bool pageFailed = false;
    for (int page = 1; page <= pages; ++page) {
        SearchPageRead read = ReadSearchPage(keyword, page, stop);
        if (stop.stop_requested())
            return false;
        if (!read.read) { // once more, after the usual pause
            if (!Delay(kPagePause, stop))
                return false;
            read = ReadSearchPage(keyword, page, stop);
            if (stop.stop_requested())
                return false;
        }
        if (!read.read) {
            // the positions after this page are unknown: a hit before it stands, none is no rank
            pageFailed = true;
            break;
        }
        // Counts only pages that were read; the failed page is not included.
        search.pagesRead = page;
        std::vector<KeywordRankRow> rows;
        MatchSearchItems(read.items, options, counters, &rows);
        // If the goods item appears more than once, each hit updates its kind's place, and the
        // last hit gives the rank.
        for (KeywordRankRow& row : rows)
            if (row.goods_id == input.goods_id) {
                // like with like: a paid slot against the last paid place, a natural rank against the
                // last natural one
                const bool paid = !row.paid_slot.empty();
                const int place = RankPlace(row.rank);
                (paid ? search.paid : search.natural) = place;
                outcome.previous = search.Previous(paid);
                row.change = RankChangeText(outcome.previous, place, false);
                outcome.rank = row.rank; // the last row of the goods item itself gives the rank
            }
        // Nothing is sent for a page without hits when show_all is off.
        if (!rows.empty())
            sink.RowsAdded(std::move(rows));
        // the pause after a page runs from its answer: reading and listing the page take part of it
        if (!DelayUntil(read.answered + kPagePause, stop))
            return false;
    }
    if (!counters.found) {
        // A hit on any page read wins over a failed later page; only a lookup without a hit
        // becomes "查询失败".
        outcome.rank = pageFailed ? kFailedText : kNotFoundText;
        // off the pages: against the natural place, or the paid one when it held only that
        outcome.previous = search.Previous(search.previous && search.previous->natural == 0);
        // The not-found row has no goods id, title, price or sales, only keyword, rank and change.
        KeywordRankRow row;
        row.keyword = keyword;
        row.rank = outcome.rank;
        // For example, a last record read 5 pages deep and this lookup read 2: the change is left
        // empty and previous is cleared.
        if (!pageFailed && outcome.previous.place > 0 && search.Shallower()) {
            // The last record was found deeper than this lookup reads: not being on fewer pages says
            // nothing, so it is no "掉出" (and no rank-drop alert).
            outcome.previous = {};
        } else {
            // The place 0 compared with the previous record; with pageFailed set the change
            // reflects the failure.
            row.change = RankChangeText(outcome.previous, 0, pageFailed);
        }
        sink.RowsAdded({row});
    }
    return true;
}

PreviousRank KeywordSearch::Previous(bool paidHit) const
{
    // A first lookup has nothing to compare with.
    if (!previous)
        return {};
    return {true, paidHit ? previous->paid : previous->natural};
}

// Also false when there is no previous record at all.
bool KeywordSearch::Shallower() const { return previous && previous->pages > pagesRead; }

// ---- promotion mode ---------------------------------------------------------------------------------

PromotedRankAnswer KeywordRankFinder::RunKeywordRankLookup(const std::string& goods_id, const std::string& keyword,
                                                           std::stop_token stop)
{
    // The status starts as Stopped, so every early return on a stop reports Stopped.
    PromotedRankAnswer answer;
    // A running page-mode lookup makes this answer Busy at once, without waiting for the lock.
    if (m_gate.keywordLookupBusy.IsBusy()) {
        answer.status = PromotedRankAnswer::Status::Busy;
        return answer;
    }
    // The guard fails when another promotion-mode lookup holds the flag.
    BusyGuard busy(m_gate.promotedLookupBusy);
    if (!busy) {
        answer.status = PromotedRankAnswer::Status::Busy;
        return answer;
    }
    KeywordFinderLock lock(m_gate, stop);
    if (!lock)
        return answer;
    // A goods id with other characters is not requested; it is answered as failed, with a time.
    if (!IsGoodsId(goods_id)) {
        answer.status = PromotedRankAnswer::Status::Failed;
        answer.slot_text = kFailedText;
        answer.time = FormatDateTime(LocalNow());
        return answer;
    }
    // With show_all off and no rows list, only the slot text and the counters come out of the
    // match.
    const MatchOptions options{goods_id, keyword, false, false};
    RankCounters counters;
    SearchPageRead read = ReadSearchPage(keyword, 1, stop);
    // The retry happens only when the first read failed and the pause ran to its end.
    if (!read.read && !stop.stop_requested() && Delay(kPagePause, stop))
        read = ReadSearchPage(keyword, 1, stop); // once more
    if (stop.stop_requested())
        return answer;
    std::string slot;
    if (read.read)
        MatchSearchItems(read.items, options, counters, nullptr, &slot);
    // The pause follows the page before the answer; a stop during it turns even a read page into
    // Stopped.
    if (!Delay(kPagePause, stop))
        return answer;
    // The time is taken after the pause, when the answer is final.
    answer.time = FormatDateTime(LocalNow());
    if (counters.found) {
        answer.status = PromotedRankAnswer::Status::Found;
        answer.slot_text = slot;
    } else if (read.read) {
        answer.status = PromotedRankAnswer::Status::NotFound;
        answer.slot_text = kNotFoundText;
    } else {
        answer.status = PromotedRankAnswer::Status::Failed;
        answer.slot_text = kFailedText;
    }
    return answer;
}

// ---- one page ---------------------------------------------------------------------------------------

std::string KeywordRankFinder::SearchUrl(const std::string& keyword, int page)
{
    // An empty host means the search is switched off; the empty URL tells ReadSearchPage not to
    // request.
    const std::string host = Hosts::Get("search_api");
    if (host.empty())
        return {};
    // Each page asks for kPageSize results, so page n starts after (n − 1) × 499 of them.
    return host + "/search?q=" + UrlEncode(keyword, false, true) + "&page=" + std::to_string(page) +
           "&size=" + std::to_string(kPageSize) + "&requery=0&pdduid=0";
}

SearchPageRead KeywordRankFinder::ReadSearchPage(const std::string& keyword, int page, std::stop_token stop)
{
    SearchPageRead result;
    // Set before the request, so even an early return carries a time that the pause can be
    // measured from.
    result.answered = std::chrono::steady_clock::now();
    HttpRequest request;
    request.url = SearchUrl(keyword, page);
    if (request.url.empty())
        return result; // the search host is switched off
    request.headers = kIphoneUserAgentLine;
    request.stop = stop;
    std::string body = HttpClient::FetchEx(request);
    // Set again after the fetch, so the next page's pause runs from the real answer.
    result.answered = std::chrono::steady_clock::now();
    // A transport failure or a status of 400 or more leaves read false and the items empty.
    if (request.error.failed() || request.status >= 400)
        return result;
    const PageText text = PageText::FromBody(std::move(body)); // checked once, read in place
    bool isJson = false;
    // The items are kept only when the text parsed as JSON.
    SearchItem items = ReadSearchPageText(text.View(), &isJson);
    if (isJson) {
        result.items = std::move(items);
        result.read = true;
    }
    return result;
}

SearchItem KeywordRankFinder::ParseSearchPage(std::string_view text, bool* isJson)
{
    // Text that is valid UTF-8 throughout is parsed as it is.
    if (ValidUtf8Length(text) == text.size())
        return ReadSearchPageText(text, isJson);
    // The lists come from the repaired text. The JSON parser reads the text itself up to its first NUL
    // byte: a byte that is not UTF-8 before it makes the text no JSON.
    SearchItem items = ReadSearchPageText(RepairedUtf8(text));
    // Without a NUL byte, find returns npos and substr keeps the whole text.
    const std::string_view parsed = text.substr(0, text.find('\0'));
    // The paid flags are read again from the original prefix; the text counts as JSON only if that
    // prefix is valid UTF-8 and the flags could be read.
    const bool json = ValidUtf8Length(parsed) == parsed.size() && ReadSearchPaidFlags(parsed, items.paid);
    if (!json)
        items.paid.clear();
    if (isJson)
        *isJson = json;
    return items;
}

void KeywordRankFinder::MatchSearchItems(const SearchItem& items, const MatchOptions& options, RankCounters& counters,
                                         std::vector<KeywordRankRow>* rows, std::string* promotedSlot)
{
    // Called after the counters were advanced for item i, so a paid row's slot already includes
    // that item.
    auto makeRow = [&](std::size_t i, bool paid) {
        KeywordRankRow row;
        row.keyword = options.keyword;
        row.goods_id = items.goods_ids[i];
        row.title = items.Name(i);
        row.price = CentsToYuanText(items.Price(i));
        row.sales = items.Sales(i);
        if (paid)
            row.paid_slot = PaidSlotText(counters.paid);
        return row;
    };
    for (std::size_t i = 0; i < items.Count(); ++i) {
        // Every item counts as a position, paid or natural.
        ++counters.position;
        const bool paid = items.Paid(i);
        if (paid)
            ++counters.paid;
        if (items.goods_ids[i] == options.goods_id) {
            counters.found = true;
            // a paid slot on the page is the one shown, not a natural hit further down
            if (promotedSlot && (promotedSlot->empty() || (paid && promotedSlot->ends_with(" [0]"))))
                *promotedSlot = std::to_string(counters.position) + " [" + std::to_string(paid ? counters.paid : 0) +
                                "]";
            if (rows) {
                KeywordRankRow row = makeRow(i, paid);
                // The rank is the running position, not PaidSlotText, which goes only into
                // paid_slot.
                row.rank = std::to_string(counters.position);
                rows->push_back(std::move(row));
            }
        } else if (rows && options.show_all && (paid || !options.paid_only)) {
            rows->push_back(makeRow(i, paid));
        }
    }
}

std::string KeywordRankFinder::PaidSlotText(int paidCount)
{
    // For example, 1 gives "1 [1]", 2 gives "7 [2]" and 3 gives "13 [3]".
    return std::to_string((paidCount - 1) * 6 + 1) + " [" + std::to_string(paidCount) + "]";
}

std::string KeywordRankFinder::MobileSearchUrl(const std::string& keyword)
{
    // The keyword is encoded with different UrlEncode flags than in SearchUrl.
    return Hosts::Get("mobile_web") + "/search_result.html?search_key=" + UrlEncode(keyword, true, true) +
           "&search_src=history&search_met=history_sort&search_met_track=history&refer_page_name=search"
           "&refer_page_id=&page_id=&sp=0&item_index=1&is_back=1";
}

std::string KeywordRankFinder::GoodsPageUrl(const std::string& goods_id)
{
    // The goods id is appended as it is, without encoding.
    return Hosts::Get("mobile_web") + "/goods.html?goods_id=" + goods_id;
}

} // namespace shangque
