/*
 * Keeps the competitor grid and runs the look-ups and sales refreshes for it. Look-ups run on
 * m_lookupJob and hand each row to a sink, and the UI feeds the rows back through AddGoodsRow.
 * Marking a row records its id in the goods file and asks the page to start a refresh. Refreshes
 * run on m_refreshJob, or on the caller's thread through RefreshSales; both paths hold
 * m_refreshBusy, so only one refresh runs at a time. Each refresh fetches its goods one by one,
 * then writes every sample in one go under m_droppedMutex, after removing goods whose records were
 * deleted meanwhile. OnClockTick starts the first refresh of each new date.
 */
#include "monitor/CompetitorMonitor.h"

#include "monitor/MonitoredGoodsFile.h"
#include "monitor/SalesSampleStore.h"
#include "store/DataFolder.h"
#include "util/Money.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace shangque {

namespace {

bool AllDigits(std::string_view text)
{
    // Empty text fails, and so does any character outside 0 to 9.
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

std::string_view Trimmed(std::string_view text)
{
    const auto begin = text.find_first_not_of(" \t\r\n");
    if (begin == std::string_view::npos)
        return {};
    return text.substr(begin, text.find_last_not_of(" \t\r\n") - begin + 1);
}

// Builds a failed outcome that carries only a message, for actions that had no valid row selected.
MonitorOutcome Refused(const char* message)
{
    MonitorOutcome outcome;
    outcome.ok = false;
    outcome.message = message;
    return outcome;
}

bool SameDate(const DateTime& a, const DateTime& b)
{
    return a.year == b.year && a.month == b.month && a.day == b.day;
}

} // namespace

CompetitorMonitor::Paths CompetitorMonitor::Paths::Default()
{
    return { DataFolder::WorkingDataPath("data.db"), DataFolder::WorkingDataPath("idjl") };
}

// A null clock falls back to LocalNow. m_lastTickDate is seeded from the clock, so the start day
// itself never counts as a new date. This relies on m_clock being declared before m_lastTickDate.
CompetitorMonitor::CompetitorMonitor(Paths paths, Clock clock)
    : m_paths(std::move(paths))
    , m_clock(clock ? std::move(clock) : Clock(LocalNow))
    , m_lastTickDate(m_clock())
{
}

CompetitorMonitor::~CompetitorMonitor()
{
    // Both stop requests go out before either join, so the two workers wind down together instead
    // of one after the other.
    m_refreshJob.Stop();
    m_lookupJob.Stop();
    m_refreshJob.Join();
    m_lookupJob.Join();
}

MonitorOutcome CompetitorMonitor::EnsureDatabase()
{
    MonitorOutcome outcome;
    // The store's own words go to detail; the message stays the generic one.
    if (!SalesSampleStore(m_paths.database).Ensure(&outcome.detail)) {
        outcome.ok = false;
        outcome.message = kDatabaseFailedMessage;
    }
    return outcome;
}

CompetitorQuery CompetitorMonitor::PrepareQuery(std::string_view text)
{
    CompetitorQuery query;
    std::unordered_set<std::string> seen;
    std::size_t pos = 0;
    // Splits at LF; a CR left at a line end is removed by trimming. Repeats keep their first
    // position: "880001\r\n 880001\n\n880002" gives the ids 880001 and 880002 and the text
    // "880001\r\n880002".
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string line(Trimmed(text.substr(pos, end - pos)));
        // After the last line, pos moves past the end, so text without a final newline still
        // yields its last line.
        pos = end + 1;
        if (!line.empty() && seen.insert(line).second)
            query.ids.push_back(line);
    }
    for (std::size_t i = 0; i < query.ids.size(); ++i)
        query.text += (i ? "\r\n" : "") + query.ids[i];
    if (query.ids.empty())
        query.message = kEmptyQueryMessage;
    return query;
}

CompetitorRow CompetitorMonitor::LookupGoods(const std::string& goods_id, std::stop_token stop) const
{
    // A non-digit id sends no request. The default item is unanswered, so MakeCompetitorRow
    // returns a row that holds only the id.
    const CompetitorGoods goods = AllDigits(goods_id) ? FetchCompetitorGoods(goods_id, stop) : CompetitorGoods {};
    return MakeCompetitorRow(goods_id, goods, m_clock());
}

bool CompetitorMonitor::StartLookup(std::vector<std::string> ids, std::shared_ptr<CompetitorLookupSink> sink)
{
    // Nothing starts without a sink or while a look-up runs. The job captures this, which is why
    // the destructor stops and joins it.
    if (m_lookupJob.Running() || !sink)
        return false;
    m_lookupJob.Start([this, ids = std::move(ids), sink = std::move(sink)](std::stop_token stop, std::uint64_t) {
        for (const std::string& id : ids) {
            CompetitorRow row = LookupGoods(id, stop);
            // A stop drops the row just fetched, and LookupFinished is not called.
            if (stop.stop_requested())
                return;
            sink->RowLookedUp(std::move(row));
        }
        sink->LookupFinished();
    });
    return true;
}

int CompetitorMonitor::AddGoodsRow(CompetitorRow row)
{
    row.marked = false; // a goods item is monitored only once the merchant marks it
    m_rows.push_back(std::move(row));
    return RowCount() - 1;
}

bool CompetitorMonitor::RememberGoods(const std::string& goods_id, std::string* error)
{
    return MonitoredGoodsFile(m_paths.goods_file).Add(goods_id, error);
}

// Always returns true. A failed file write only fills warning, and the row stays marked.
bool CompetitorMonitor::Mark(CompetitorRow& row, std::string& warning)
{
    row.marked = true;
    std::string error;
    if (!RememberGoods(row.goods_id, &error))
        warning = error;
    return true;
}

MonitorOutcome CompetitorMonitor::ToggleMonitor(int index)
{
    MonitorOutcome outcome;
    // An index out of range, or a row without an id, returns a plain ok outcome with nothing
    // changed.
    if (index < 0 || index >= RowCount() || m_rows[index].goods_id.empty())
        return outcome;
    EnsureDatabase(); // a failure shows up when the refresh opens it
    CompetitorRow& row = m_rows[index];
    // Unmarking asks for no refresh and leaves the goods file as it is.
    if (row.marked) {
        row.marked = false; // "idjl" keeps the id
        return outcome;
    }
    if (!row.HasValidId()) {
        outcome.ok = false;
        outcome.message = kBadGoodsIdMessage;
        return outcome;
    }
    // Mark fills detail on a file failure; the refresh is still requested because the row is
    // marked.
    Mark(row, outcome.detail);
    if (!outcome.detail.empty())
        outcome.message = kGoodsFileFailedMessage;
    outcome.start_refresh = true;
    return outcome;
}

MonitorOutcome CompetitorMonitor::MonitorAll()
{
    MonitorOutcome outcome = EnsureDatabase();
    if (!outcome.ok)
        return outcome;
    if (m_rows.empty()) {
        outcome.message = kEmptyGridMessage;
        return outcome;
    }
    for (CompetitorRow& row : m_rows) {
        // Already marked rows and invalid ids are skipped, so start_refresh is set only when at
        // least one row was newly marked.
        if (row.marked || !row.HasValidId())
            continue;
        Mark(row, outcome.detail);
        outcome.start_refresh = true;
    }
    if (!outcome.detail.empty())
        outcome.message = kGoodsFileFailedMessage;
    return outcome;
}

std::vector<std::string> CompetitorMonitor::HistoryIds() const
{
    return MonitoredGoodsFile(m_paths.goods_file).Ids();
}

bool CompetitorMonitor::OpenRecords(int index)
{
    if (index < 0 || index >= RowCount() || !m_rows[index].HasValidId())
        return false;
    m_currentRecordGoods = m_rows[index].goods_id;
    return true;
}

MonitorOutcome CompetitorMonitor::DeleteGoodsRecords(const std::string& goods_id)
{
    MonitorOutcome outcome;
    SalesSampleStore store(m_paths.database);
    if (!store.OpenExisting(&outcome.detail)) {
        outcome.ok = false;
        outcome.message = kDeleteOpenFailedMessage;
        return outcome;
    }
    if (!store.DeleteGoods(goods_id, &outcome.detail)) {
        outcome.ok = false;
        outcome.message = kDeleteFailedMessage;
        return outcome;
    }
    // The store is closed before the goods file changes. Any failure above returns first, so the
    // id stays in the file unless its samples are gone.
    store.Close();
    if (!MonitoredGoodsFile(m_paths.goods_file).Remove(goods_id, &outcome.detail)) {
        outcome.ok = false;
        outcome.message = kGoodsFileFailedMessage;
    }
    return outcome;
}

MonitorOutcome CompetitorMonitor::DeleteRecords(int index)
{
    if (index < 0 || index >= RowCount())
        return Refused(kNoRecordSelectionMessage);
    Dropped(m_rows[index].goods_id); // before its samples go: a running refresh must not bring one back
    if (m_rows[index].HasValidId()) { // a line that is no goods id has nothing stored
        MonitorOutcome deleted = DeleteGoodsRecords(m_rows[index].goods_id);
        if (!deleted.ok)
            return deleted;
    }
    return DeleteRow(index);
}

MonitorOutcome CompetitorMonitor::DeleteRow(int index)
{
    if (index < 0 || index >= RowCount())
        return Refused(kNoSelectionMessage);
    // After removing the row, every row with an empty id also goes, so the indices of later rows
    // can shift by more than one.
    m_rows.erase(m_rows.begin() + index);
    // Rows without a goods id carry nothing worth keeping.
    std::erase_if(m_rows, [](const CompetitorRow& row) { return row.goods_id.empty(); });
    return {};
}

void CompetitorMonitor::ClearGrid()
{
    m_rows.clear();
    // A period of 0 means the refresh timer is stopped.
    m_periodMs = 0;
}

std::vector<std::string> CompetitorMonitor::MarkedIds() const
{
    std::vector<std::string> ids;
    for (const CompetitorRow& row : m_rows)
        if (row.marked && row.HasValidId())
            ids.push_back(row.goods_id);
    return ids;
}

bool CompetitorMonitor::StartRefresh(std::shared_ptr<CompetitorRefreshSink> sink)
{
    if (!sink)
        return false;
    // A guard that tests false means a refresh already holds the busy flag.
    BusyGuard guard(m_refreshBusy);
    if (!guard)
        return false;
    // The dropped set is cleared before the ids are captured, so only deletions made during this
    // run filter its samples.
    ForgetDropped();
    // The ids as they are now: the merchant may delete rows while the refresh runs.
    m_refreshJob.Start([this, ids = MarkedIds(), sink = std::move(sink), guard = std::move(guard)](
                           std::stop_token stop, std::uint64_t) mutable {
        // The guard is released before RefreshFinished, so a refresh started from that callback is
        // not refused as busy.
        const RefreshSummary summary = RunRefresh(ids, *sink, stop);
        guard.Release();
        sink->RefreshFinished(summary);
    });
    return true;
}

void CompetitorMonitor::WaitForWork()
{
    m_lookupJob.Join();
    m_refreshJob.Join();
}

RefreshSummary CompetitorMonitor::RefreshSales(
    const std::vector<std::string>& ids, CompetitorRefreshSink& sink, std::stop_token stop)
{
    // Shares the busy flag with StartRefresh, so a command-line refresh and a page refresh never
    // overlap.
    BusyGuard guard(m_refreshBusy);
    if (!guard)
        return {};
    ForgetDropped();
    return RunRefresh(ids, sink, stop);
}

RefreshSummary CompetitorMonitor::RunRefresh(
    const std::vector<std::string>& ids, CompetitorRefreshSink& sink, std::stop_token stop)
{
    RefreshSummary summary;
    summary.ran = true;
    summary.time = FormatDateTime(m_clock()); // one time for the whole refresh
    SalesSampleStore store(m_paths.database);
    std::vector<CompetitorSampleEvent> samples;
    std::unordered_map<std::string, long long> latest; // sales sampled in this refresh
    for (const std::string& id : ids) {
        if (stop.stop_requested()) {
            summary.stopped = true; // nothing of a stopped refresh is stored
            return summary;
        }
        if (summary.refused) { // after a refusal nothing more is asked: the platform would refuse it too
            summary.skipped.push_back({ id, summary.refusal });
            continue;
        }
        const CompetitorGoods goods = FetchCompetitorGoods(id, stop);
        // A stop that arrives during the fetch throws away its answer.
        if (stop.stop_requested()) {
            summary.stopped = true;
            return summary;
        }
        // A goods item that cannot be sampled is named and skipped; the others are still sampled.
        if (const std::string problem = goods.SampleProblem(); !problem.empty()) {
            summary.skipped.push_back({ id, problem });
            // Only a refused item stops further requests: with ids A, B and C and A refused, B and
            // C are skipped with A's reason.
            if (goods.refused) {
                summary.refused = true;
                summary.refusal = problem;
            }
            continue;
        }
        // The store opens only at the first sampleable item, so a refresh that skips everything
        // never touches the database. If the open fails, nothing is stored.
        if (!store.IsOpen() && !store.OpenExisting(&summary.detail)) {
            summary.failure = kRefreshOpenFailedMessage;
            sink.Message(summary.failure);
            return summary;
        }
        CompetitorSampleEvent event;
        event.goods_id = id;
        event.title = goods.title;
        event.time = summary.time;
        // SalesNumber has a value here, because an empty problem means the item was answered with
        // readable sales.
        event.sales = std::to_string(*goods.SalesNumber());
        event.price = goods.PriceYuan(); // sales without a readable price: stored with an empty price
        // A repeated id takes its previous value from this refresh; otherwise the last stored
        // sales are used, when they parse.
        if (const auto found = latest.find(id); found != latest.end())
            event.previous_sales = found->second;
        else if (const auto previous = store.LastSales(id))
            if (const auto number = ParseWholeUnits(*previous))
                event.previous_sales = *number;
        latest[id] = *goods.SalesNumber();
        samples.push_back(std::move(event));
    }
    // The samples go in together: one disk sync for the whole refresh, and the file is held only for
    // the moment of writing, not while the answers come in. A goods item the merchant deleted meanwhile
    // gets no sample (its records were deleted, and it must not come back with one).
    {
        // The lock is held from filtering through writing. Dropped, called by DeleteRecords before
        // it deletes, waits until the write has finished, and any later write sees the dropped id.
        std::lock_guard lock(m_droppedMutex);
        std::erase_if(samples, [&](const CompetitorSampleEvent& event) { return m_dropped.count(event.goods_id) > 0; });
        std::erase_if(summary.skipped, [&](const SkippedGoods& goods) { return m_dropped.count(goods.goods_id) > 0; });
        std::vector<SalesSample> rows;
        for (const CompetitorSampleEvent& event : samples)
            rows.push_back({ event.time, event.sales, event.goods_id, event.price });
        // With no rows, nothing is opened or written and no failure is set.
        if (!rows.empty() && !store.IsOpen() && !store.OpenExisting(&summary.detail)) {
            summary.failure = kRefreshOpenFailedMessage;
        } else if (!rows.empty() && !store.InsertAll(rows, &summary.detail)) {
            summary.failure = kRefreshWriteFailedMessage;
        }
    }
    // Goods removed as dropped do not count toward the total.
    summary.total = static_cast<int>(samples.size() + summary.skipped.size());
    if (!summary.failure.empty()) {
        sink.Message(summary.failure);
        return summary;
    }
    // stored stays 0 when the write failed, and SampleStored is called only after a successful
    // write.
    summary.stored = static_cast<int>(samples.size());
    for (const CompetitorSampleEvent& event : samples)
        sink.SampleStored(event);
    // The refresh counts as completed only when nothing was skipped.
    summary.completed = summary.skipped.empty();
    return summary;
}

std::string RefreshSummary::HealthText() const
{
    // A time of "YYYY-MM-DD hh:mm:ss" shows as "hh:mm"; a shorter time is shown whole.
    std::string text = "最近采样 " + (time.size() >= 16 ? time.substr(11, 5) : time) + "，" + std::to_string(total)
        + "个宝贝中" + std::to_string(stored) + "个成功";
    if (!failure.empty())
        text += "，" + failure;
    if (skipped.empty())
        return text;
    // The goods items grouped by reason, in order: "880104（无销量）；880102、880103（平台拒绝：请输入验证码）".
    constexpr std::size_t kNamed = 5;
    // The reasons are kept in the order they first appear, each listed once.
    std::vector<std::string> reasons;
    for (const SkippedGoods& goods : skipped)
        if (std::find(reasons.begin(), reasons.end(), goods.reason) == reasons.end())
            reasons.push_back(goods.reason);
    text += "，未采到：";
    for (std::size_t r = 0; r < reasons.size(); ++r) {
        std::size_t count = 0;
        for (const SkippedGoods& goods : skipped) {
            if (goods.reason != reasons[r])
                continue;
            // At most five ids are named per reason: seven ids with one reason show five ids, then
            // the total of seven.
            if (count < kNamed)
                text += (count ? "、" : "") + goods.goods_id;
            ++count;
        }
        if (count > kNamed)
            text += "等" + std::to_string(count) + "个";
        text += "（" + reasons[r] + "）" + (r + 1 < reasons.size() ? "；" : "");
    }
    return text;
}

std::string CompetitorMonitor::ClockTextAfter(std::chrono::milliseconds wait)
{
    return ClockText(
        std::chrono::system_clock::now() + std::chrono::duration_cast<std::chrono::system_clock::duration>(wait));
}

void CompetitorMonitor::ForgetDropped()
{
    std::lock_guard lock(m_droppedMutex);
    m_dropped.clear();
}

void CompetitorMonitor::Dropped(const std::string& goods_id)
{
    std::lock_guard lock(m_droppedMutex);
    m_dropped.insert(goods_id);
}

std::int64_t CompetitorMonitor::PeriodFromInterval(std::string_view text)
{
    // Whole and decimal minutes, read exactly: "1.5" is 90000 ms, "0.0001" rounds to 6 ms.
    const std::string_view number = Trimmed(text);
    // Splits at the first '.': "1.5" gives "1" and "5". ".5" and "5." are accepted, and "." alone
    // gives 0.
    const std::size_t point = number.find('.');
    const std::string_view whole = number.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? std::string_view() : number.substr(point + 1);
    if ((whole.empty() && fraction.empty()) || (!whole.empty() && !AllDigits(whole))
        || (!fraction.empty() && !AllDigits(fraction)))
        return 0;
    std::int64_t ms = 0;
    for (char c : whole) {
        // Each digit adds a power of ten of minutes: "12" gives 60000, then 600000 + 120000 =
        // 720000. The check after each digit clamps before the sum can overflow.
        ms = ms * 10 + (c - '0') * 60000;
        if (ms >= kLongestPeriodMs)
            return kLongestPeriodMs;
    }
    // The fraction in millionths of a minute (0.06 ms each; later digits weigh less than a hundredth of a
    // millisecond), rounded half up to whole milliseconds.
    std::int64_t millionths = 0;
    // The fraction is padded or cut to six digits: ".5" gives 500000, which is 30000 ms, and
    // "0.0001" gives 100, which is (6000 + 500) / 1000 = 6 ms.
    for (std::size_t i = 0; i < 6; ++i)
        millionths = millionths * 10 + (i < fraction.size() ? fraction[i] - '0' : 0);
    ms += (millionths * 60 + 500) / 1000;
    return std::min(ms, kLongestPeriodMs);
}

void CompetitorMonitor::SetIntervalText(std::string_view text)
{
    m_periodMs = PeriodFromInterval(text);
}

void CompetitorMonitor::ArmRefreshTimer(std::string_view intervalText)
{
    // A running period is kept as it is; only a stopped timer takes the value from the box.
    if (m_periodMs == 0)
        m_periodMs = PeriodFromInterval(intervalText);
}

bool CompetitorMonitor::OnClockTick(std::shared_ptr<CompetitorRefreshSink> sink)
{
    const DateTime now = m_clock();
    // A change of date sets the pending flag. It stays set until a refresh actually starts, so a
    // tick that finds the flag busy retries on the next tick.
    if (!SameDate(now, m_lastTickDate)) {
        m_lastTickDate = now;
        m_midnightPending = true;
    }
    if (!m_midnightPending || !StartRefresh(std::move(sink)))
        return false;
    m_midnightPending = false;
    return true;
}

} // namespace shangque
