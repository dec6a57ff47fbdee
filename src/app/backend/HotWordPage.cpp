/*
 * Builds the hot-word tab: three category boxes that fetch their lists in the background when they
 * open, a words box with a period choice, and a list that a query fills from a Job. Each box load
 * is tagged with a per-level counter, so only the newest answer for that box is applied. Each
 * query gets a new generation from m_generation and a Relay that queues the worker's rows for
 * Flush, which numbers them and appends them to the list. The destructor advances the generation
 * before it stops the job, so flushes still queued from the old query do nothing.
 */
#include "backend/HotWordPage.h"

#include "backend/HotWordFinder.h"
#include "frame/AppContext.h"
#include "frame/BackgroundTask.h"
#include "frame/NoticeBox.h"
#include "frame/QtText.h"
#include "frame/UiEventQueue.h"
#include "jobs/Job.h"
#include "ranking/CategoryComboBox.h"
#include "web/LoginStrip.h"
#include "web/PlatformSession.h"
#include "widgets/ReportList.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace shangque {

namespace {

// Copies the name and id of each category into a box item, in the same order.
std::vector<CategoryItem> BoxItems(const std::vector<ShopCategory>& categories)
{
    std::vector<CategoryItem> items;
    for (const ShopCategory& category : categories)
        items.push_back({ category.name, category.id });
    return items;
}

} // namespace

// Hands the rows and the end of one query from the worker to the page in batches.
class HotWordPage::Relay : public HotWordSink {
public:
    // An event carries either a batch of rows or, with finished set, the query's closing message.
    struct Event {
        std::vector<HotWordRow> rows = {};
        bool finished = false;
        std::string message = {};
    };

    // The queue calls Flush with this relay's generation; once a newer query or the destructor
    // advances the generation, those calls return at once.
    Relay(HotWordPage* page, std::uint64_t generation)
        : m_queue(page, [page, generation] { page->Flush(generation); })
    {
    }
    void RowsAdded(std::vector<HotWordRow> rows) override { m_queue.Post({ std::move(rows) }); }
    // Called only from the job body, and only when QueryHotWords was not stopped; it posts an
    // event with no rows.
    void Finished(const HotWordSummary& summary) { m_queue.Post({ {}, true, summary.message }); }
    std::vector<Event> Take() { return m_queue.Take(); }

private:
    UiEventQueue<Event> m_queue;
};

HotWordPage::HotWordPage(AppContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_loginStrip(new LoginStrip(context, QStringLiteral("透明标签2登录状态2数据化选词"),
          QStringLiteral("按钮2登录拼多多2数据化选词"), QStringLiteral("登录拼多多"), this))
    , m_job(std::make_unique<Job>())
{
    BuildControls();
}

HotWordPage::~HotWordPage()
{
    // Advancing the generation first means any Flush already queued for the running query finds a
    // stale generation and returns.
    m_generation.Next();
    m_job.reset(); // stops the query; its waits and request end at once
}

void HotWordPage::BuildControls()
{
    auto named = [](auto* widget, const char* name) {
        widget->setObjectName(QString::fromUtf8(name));
        return widget;
    };
    const char* levelNames[3]
        = { "组合框2数据化选词2一级分类", "组合框2数据化选词2二级分类", "组合框2数据化选词2三级分类" };
    const char* levelCaptions[3] = { "一级分类：", "二级分类：", "三级分类：" };
    auto* categories = new QHBoxLayout;
    // Levels run from 1 to 3; each box's popup loader calls LoadLevel with its own level.
    for (int level = 1; level <= 3; ++level) {
        m_levels[level - 1] = named(new CategoryComboBox(this), levelNames[level - 1]);
        m_levels[level - 1]->SetPopupLoader([this, level] { LoadLevel(level); });
        m_levels[level - 1]->setMinimumWidth(150);
        categories->addWidget(new QLabel(QString::fromUtf8(levelCaptions[level - 1]), this));
        categories->addWidget(m_levels[level - 1], 1);
    }

    m_words = named(new QPlainTextEdit(this), "编辑框2数据化选词2相关词");
    m_words->setMaximumHeight(90);
    m_week = named(new QRadioButton(QStringLiteral("近7天"), this), "单选框2数据化选词2近7天");
    m_yesterday = named(new QRadioButton(QStringLiteral("昨天"), this), "单选框2数据化选词2昨天");
    m_week->setChecked(true);
    m_queryButton = named(new QPushButton(QStringLiteral("查询"), this), "按钮2数据化选词2查询");

    m_list = named(new ReportList(this), "超级列表框2数据化选词");
    QStringList captions;
    for (const char* caption : HotWordFinder::Captions())
        captions << QString::fromUtf8(caption);
    m_list->SetColumns(captions, { 50, 260, 110, 110, 100 });
    m_list->SetSortRule(SortKind::Number, false); // a header click: from large to small
    m_list->SetSortRule(SortKind::Text, true, true, 1);
    auto* menu = m_list->contextMenu();
    menu->addAction(QStringLiteral("复制词"), this, &HotWordPage::CopyWord);
    m_list->AddExportAction();
    menu->addAction(QStringLiteral("清空"), this, &HotWordPage::ClearList);

    auto* top = new QHBoxLayout;
    top->addWidget(m_loginStrip);
    top->addStretch(1);

    auto* wordsRow = new QHBoxLayout;
    auto* wordsColumn = new QVBoxLayout;
    wordsColumn->addWidget(new QLabel(QStringLiteral("包含以下相关的词："), this));
    wordsColumn->addWidget(m_words);
    auto* wordsTip = new QLabel(
        QStringLiteral("提示：可填属性词或不填，一行一个。查宝贝实际数量请用→【搜索下拉框选词】←功能。"), this);
    wordsTip->setWordWrap(true);
    wordsColumn->addWidget(wordsTip);
    wordsRow->addLayout(wordsColumn, 1);
    auto* controls = new QVBoxLayout;
    controls->addWidget(m_week);
    controls->addWidget(m_yesterday);
    controls->addWidget(m_queryButton);
    controls->addStretch(1);
    wordsRow->addLayout(controls);

    auto* listTip = new QLabel(
        QStringLiteral(
            "技巧提示：单击表头数值可从大到小排序，单击右键有更多功能。不要一次性查太多词，避免拼多多封ip。"),
        this);
    listTip->setWordWrap(true);
    auto* pageTip = new QLabel(Q(HotWordFinder::kTip), this);
    pageTip->setWordWrap(true);
    pageTip->setStyleSheet(QStringLiteral("color:#c00"));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(new QLabel(QStringLiteral("按分类找词：(无数据时重新登录拼多多)"), this));
    layout->addLayout(categories);
    layout->addLayout(wordsRow);
    layout->addWidget(listTip);
    layout->addWidget(m_list, 1);
    m_status = named(new QLabel(this), "标签2数据化选词2状态");
    m_status->setWordWrap(true);
    m_status->setStyleSheet(QStringLiteral("color: red;"));
    layout->addWidget(m_status);
    layout->addWidget(pageTip);

    connect(m_queryButton, &QPushButton::clicked, this, &HotWordPage::StartQuery);
    // Another choice in a box leaves the lists below it belonging to the old one: they are emptied.
    for (int level = 1; level < 3; ++level)
        connect(m_levels[level - 1], &QComboBox::activated, this, [this, level] {
            for (int lower = level + 1; lower <= 3; ++lower) {
                // Raising the counter makes a load of the lower box that is still running stale,
                // so its answer cannot refill a box that has just been cleared; only levels 1 and
                // 2 have boxes below them.
                ++m_levelLoads[lower - 1];
                m_levels[lower - 1]->clear();
            }
        });
}

// ---- the category boxes -----------------------------------------------------------------------------

void HotWordPage::LoadLevel(int level)
{
    // Level 1 asks for the shop's top categories; levels 2 and 3 need the id chosen in the box
    // above, and with none chosen the box opens with whatever items it already has.
    CategoryComboBox* box = m_levels[level - 1];
    long long parent = 0;
    if (level > 1) {
        parent = m_levels[level - 2]->SelectedId();
        if (parent <= 0) {
            box->ShowList(); // nothing chosen above: nothing to ask for
            return;
        }
    }
    // This load's number; the answer is applied only if no later load of the same box was started.
    const std::uint64_t load = ++m_levelLoads[level - 1];
    // The worker lambda holds its own reference to the session, so the session stays alive for the
    // whole request.
    std::shared_ptr<PlatformSession> session = m_context.session;
    RunInBackground(
        this,
        [session, level, parent] {
            return level == 1 ? HotWordFinder::LoadShopCategories(*session)
                              : HotWordFinder::LoadShopSubCategories(*session, level, parent);
        },
        [this, box, level, load](ShopCategoryList list) {
            if (load != m_levelLoads[level - 1])
                return; // a later click asked again
            // The box and the levels below it are refilled: what was chosen below no longer belongs.
            for (int lower = level; lower <= 3; ++lower)
                m_levels[lower - 1]->clear();
            if (list.ok)
                box->SetItems(BoxItems(list.items));
            m_status->setText(list.ok ? QString() : QStringLiteral("分类读取失败：") + Q(list.failure));
            box->ShowList();
        });
}

// ---- the query ---------------------------------------------------------------------------------------

bool HotWordPage::QueryRunning() const
{
    return m_job->Running();
}

// The checks run in order: login text, then input, then a running query; e.g. with no first-level
// category and no words, only the missing-input message is shown.
void HotWordPage::StartQuery()
{
    // The query needs the label to read the login text itself: any other text counts as not logged in.
    if (m_loginStrip->label()->text() != QString::fromUtf8(PlatformSession::kLoggedInText)) {
        ShowMessage(Q(HotWordFinder::kNotLoggedInMessage));
        return;
    }
    const QString words = m_words->toPlainText();
    if (m_levels[0]->SelectedId() <= 0 && words.isEmpty()) {
        ShowMessage(Q(HotWordFinder::kMissingInputMessage));
        return;
    }
    if (m_job->Running())
        return; // the button is disabled while a query runs
    HotWordQuery query;
    // Only levels with a chosen id (above 0) fill category_ids, e.g. level 1 = 5 with nothing
    // below sets only category_ids[0] = "5".
    for (int level = 0; level < 3; ++level) {
        const long long id = m_levels[level]->SelectedId();
        if (id > 0)
            query.category_ids[level] = std::to_string(id);
    }
    query.words = HotWordFinder::SplitWords(words.toStdString());
    // "昨天" gives 1 day; otherwise the period is 7 days.
    query.days = m_yesterday->isChecked() ? 1 : 7;

    // The button stays disabled until Flush handles a finished event.
    m_queryButton->setEnabled(false);
    // A new relay with a fresh generation replaces the old one; flushes still queued for the old
    // relay fail the generation check.
    m_relay = std::make_shared<Relay>(this, m_generation.Next());
    std::shared_ptr<PlatformSession> session = m_context.session;
    // The job body holds its own copy of the relay, so the relay outlives Flush resetting m_relay
    // for as long as the worker still runs.
    m_job->Start([relay = m_relay, session, query = std::move(query)](std::stop_token stop, std::uint64_t) {
        const HotWordSummary summary = HotWordFinder::QueryHotWords(*session, query, *relay, stop);
        if (!summary.stopped)
            relay->Finished(summary);
    });
}

// Drains every queued event at once; new rows are numbered after the rows already in the list,
// e.g. with 10 rows listed, 3 new rows get 11, 12 and 13.
void HotWordPage::Flush(std::uint64_t generation)
{
    // After the finish m_relay is reset, so a flush that arrives late does nothing.
    if (!m_generation.IsCurrent(generation) || !m_relay)
        return;
    std::vector<Relay::Event> events = m_relay->Take();
    std::vector<std::vector<QString>> rows;
    QString message;
    bool finished = false;
    for (Relay::Event& event : events) {
        for (const HotWordRow& row : event.rows)
            rows.push_back({ QString::number(m_list->RowCount() + static_cast<int>(rows.size()) + 1), Q(row.word),
                Q(row.heat), Q(row.richness), Q(row.quality) });
        if (event.finished) {
            finished = true;
            message = Q(event.message);
        }
    }
    if (!rows.empty())
        m_list->AppendRows(rows);
    // The status line is cleared when the message equals the done message; otherwise it shows the
    // message, and the message is shown in both cases.
    if (finished) {
        m_relay.reset();
        m_queryButton->setEnabled(true);
        m_status->setText(message == Q(HotWordFinder::kDoneMessage) ? QString() : message);
        ShowMessage(message);
    }
}

// ---- the list menu -----------------------------------------------------------------------------------

void HotWordPage::CopyWord()
{
    // Copies column 1, the word; when no row is current (row -1) nothing is copied.
    const int row = m_list->CurrentRow();
    if (row >= 0)
        QApplication::clipboard()->setText(m_list->Cell(row, 1));
}

void HotWordPage::ClearList()
{
    // Because row numbers come from RowCount, the next query's rows start again at 1.
    m_list->Clear();
}

void HotWordPage::ShowMessage(const QString& text)
{
    // Without a sink, a notice box titled with the application's display name.
    if (m_messageSink)
        m_messageSink(text);
    else
        NoticeBox(text, QGuiApplication::applicationDisplayName());
}

} // namespace shangque
