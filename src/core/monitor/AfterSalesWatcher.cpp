/*
 * Runs the refund watch. Start and each Tick launch one pass on the Job's worker, and Poll pages
 * through the after-sales list, turns unseen order numbers into rows through TakeNew and reports
 * them to the sink. The mutex guards the watching flag, the sink, the known order numbers, the row
 * count and the generation, which both the worker and the UI thread touch. A pass ends with
 * exactly one PassFinished unless its stop token fires. A backend error answer or a missing shop
 * id also calls Stop, so no later tick starts a pass.
 */
#include "monitor/AfterSalesWatcher.h"

#include "jobs/Delay.h"
#include "util/Encoding.h"
#include "web/Hosts.h"
#include "web/HttpClient.h"
#include "web/PlatformRefusal.h"
#include "web/PlatformSession.h"

#include <chrono>

namespace shangque {

namespace {

bool IsDigits(const std::string& text)
{
    // Empty text is not digits, so a session without a shop id counts as not logged in.
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

} // namespace

std::vector<std::string> RefundRow::Cells() const
{
    return { std::to_string(number), applied_time, user_name, user_phone, goods_id, order_sn, amount };
}

const std::vector<std::string>& AfterSalesWatcher::Captions()
{
    static const std::vector<std::string> captions
        = { "序号", "申请时间", "收件人", "收件人电话", "宝贝id", "订单号", "退款金额" };
    return captions;
}

AfterSalesWatcher::AfterSalesWatcher(std::shared_ptr<PlatformSession> session)
    : m_session(std::move(session))
{
}

AfterSalesWatcher::~AfterSalesWatcher()
{
    // The join must happen here. m_mutex and the state below it are declared after m_job, so they
    // are destroyed before it, while a running pass still uses them.
    m_job.Stop();
    m_job.Join();
}

void AfterSalesWatcher::SetClock(std::function<long long()> now)
{
    m_now = std::move(now);
}

long long AfterSalesWatcher::Now() const
{
    if (m_now)
        return m_now();
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

AfterSalesWatcher::StartResult AfterSalesWatcher::Start(std::shared_ptr<AfterSalesSink> sink)
{
    StartResult result;
    // Checked before any state changes, so a refused Start leaves the earlier sink and watching
    // flag as they were.
    if (!m_session || !IsDigits(m_session->MallId())) {
        result.message = kNotLoggedInMessage;
        return result;
    }
    {
        std::lock_guard lock(m_mutex);
        m_watching = true;
        m_sink = std::move(sink);
    }
    // A pass still running keeps the sink it captured; the new sink takes effect from the next
    // pass.
    if (!m_job.Running())
        StartPass();
    result.ok = true;
    return result;
}

void AfterSalesWatcher::StartPass()
{
    std::shared_ptr<AfterSalesSink> sink;
    {
        std::lock_guard lock(m_mutex);
        sink = m_sink;
    }
    // The sink is captured by value, so the worker keeps it alive even if a later Start replaces
    // m_sink. The Job's own generation number is unused; rows carry the watcher's generation.
    m_job.Start([this, sink](std::stop_token stop, std::uint64_t) { Poll(*sink, stop); });
}

bool AfterSalesWatcher::Tick()
{
    // A skipped tick is not queued: a slow pass only delays the next tick that finds the job idle.
    if (!Watching() || m_job.Running())
        return false;
    StartPass();
    return true;
}

void AfterSalesWatcher::Stop()
{
    std::lock_guard lock(m_mutex);
    m_watching = false;
}

bool AfterSalesWatcher::Watching() const
{
    std::lock_guard lock(m_mutex);
    return m_watching;
}

bool AfterSalesWatcher::PassRunning() const
{
    return m_job.Running();
}

void AfterSalesWatcher::Wait()
{
    m_job.Join();
}

void AfterSalesWatcher::Clear()
{
    std::lock_guard lock(m_mutex);
    m_known.clear();
    m_rows = 0;
    // Rows already taken carry the old number, so a sink that compares row.generation with
    // Generation() can drop them.
    ++m_generation;
}

std::uint64_t AfterSalesWatcher::Generation() const
{
    std::lock_guard lock(m_mutex);
    return m_generation;
}

std::string AfterSalesWatcher::RequestBody(const std::string& mall_id, long long now, int page)
{
    // mall_id goes in unquoted, which is why Start and Poll require digits. For now 3000000 and
    // page 3: beginTime 408000, offset 100. The cast keeps the offset product in long long.
    return R"({"mallId":)" + mall_id + R"(,"beginTime":)" + std::to_string(now - kWindowSeconds) + R"(,"endTime":)"
        + std::to_string(now) + R"(,"statusList":["1"],"offset":)"
        + std::to_string(static_cast<long long>(page - 1) * kPageSize) + R"(,"pageSize":50})";
}

std::string AfterSalesWatcher::GoodsPageUrl(const std::string& goods_id)
{
    return Hosts::Get("mobile_web") + "/goods.html?goods_id=" + goods_id;
}

std::vector<RefundRow> AfterSalesWatcher::TakeNew(const std::vector<RefundRecord>& records)
{
    std::lock_guard lock(m_mutex);
    const std::set<std::string> known = m_known; // as the list stood when the page arrived
    std::vector<RefundRow> rows;
    for (const RefundRecord& record : records) {
        if (known.count(record.order_sn) != 0)
            continue;
        RefundRow row;
        // Numbering continues across passes until Clear resets m_rows.
        row.number = ++m_rows;
        row.applied_time = RefundTimeText(record.recreated_time);
        row.user_name = record.user_name;
        row.user_phone = record.user_phone;
        row.goods_id = record.goods_id;
        row.order_sn = record.order_sn;
        row.amount = RefundAmountText(record.refund_amount);
        row.generation = m_generation;
        m_known.insert(record.order_sn);
        rows.push_back(std::move(row));
    }
    return rows;
}

AfterSalesPassSummary AfterSalesWatcher::Poll(AfterSalesSink& sink, std::stop_token stop)
{
    AfterSalesPassSummary summary;
    // Without a session the id is empty and the not-logged-in branch returns, so the m_session
    // calls below always have a session.
    const std::string mallId = m_session ? m_session->MallId() : std::string();
    const std::string host = Hosts::Get("merchant");
    // A failure reports once and returns, but leaves watching on, so the next tick tries again.
    auto fail = [&](std::string message) {
        summary.failed = true;
        summary.message = kFailedPrefix + std::move(message);
        sink.PassFinished(summary);
        return summary;
    };
    if (!IsDigits(mallId)) {
        summary.error_answer = true;
        summary.message = kNotLoggedInMessage;
        Stop();
        sink.PassFinished(summary);
        return summary;
    }
    if (host.empty())
        return fail("未设置平台地址");
    for (int page = 1;; ++page) {
        HttpRequest request;
        request.url = host + "/mercury/afterSales/list";
        request.method = "POST";
        request.headers = "Content-Type: application/json;charset=UTF-8";
        request.body_text = RequestBody(mallId, Now(), page);
        // The cookies sent are kept so the session can be given both the old and the new text when
        // the answer changed them.
        const std::string sent = m_session->CookieText();
        request.cookies = sent;
        request.stop = stop;
        const std::string text = HttpClient::FetchText(request);
        // A stopped pass returns without PassFinished and without touching the session's cookies.
        if (stop.stop_requested())
            return summary;
        // Cookies from a failed request are ignored.
        if (!request.error.failed() && request.cookies != sent)
            m_session->UpdateCookieText(sent, request.cookies);
        if (request.error.failed())
            return fail(request.error.message);
        const AfterSalesPage read = ReadAfterSalesPage(text);
        // The checks run in order: a verification demand first, then the backend's own error
        // answer, then anything else unreadable.
        if (request.status >= 400 || !read.understood) {
            // a verification demand slows the watch down; it does not end it
            if (const auto refusal = ReadPlatformRefusal(text); refusal && refusal->verification) {
                summary.refused = true;
                return fail(UnreadableAnswerMessage(request.status, text));
            }
            // the backend's own error answer ends the watch (an expired login, for one)
            if (request.status < 400 && !read.success && !read.error_message.empty()) {
                summary.error_answer = true;
                summary.message = kErrorPrefix + read.error_message;
                Stop();
                sink.PassFinished(summary);
                return summary;
            }
            // anything else could not be read: never an empty list
            return fail(UnreadableAnswerMessage(request.status, text));
        }
        ++summary.pages;
        for (const RefundRow& row : TakeNew(read.records)) {
            ++summary.rows;
            sink.RowAdded(row);
        }
        // A total of 120 gives 3 pages, a total of 100 also gives 3 (the empty third page ends the
        // pass), and a total of 0 gives 1.
        const long long pages = read.total / kPageSize + 1;
        // The pause follows every page, the last one included; a stop during it returns without
        // PassFinished.
        if (!Delay(std::chrono::milliseconds(kPauseMs), stop))
            return summary;
        // an empty page ends the pass too, so a wrong total cannot keep it paging through nothing
        if (page >= pages || read.records.empty())
            break;
        // The cap is checked only after the page-count and empty-page exits, so capped means more
        // pages were still expected.
        if (page >= kMaxPages) {
            summary.capped = true;
            summary.message = "售后申请超过" + std::to_string(kMaxPages * kPageSize) + "条，只读取了前"
                + std::to_string(kMaxPages) + "页";
            break;
        }
    }
    // A capped pass also reaches here, so completed is set, with the cap message in
    // summary.message.
    summary.completed = true;
    sink.PassFinished(summary);
    return summary;
}

} // namespace shangque
