/*
 * Runs keyword rank lookups for a goods id. The inputs are read from the controls into a
 * KeywordLookupInput, KeywordRankFinder works through them on its worker, and a Relay posts each
 * event back to the UI thread, tagged with the generation it was started under. Every handler
 * ignores events whose generation is no longer current, so starting a new lookup or destroying the
 * page silences the old one. The keyword history store is shared through the AppContext; the page
 * also splits a goods title into keywords after login, opens the history window (which can start a
 * lookup) and shows rank trends.
 */
#include "ranking/KeywordRankPage.h"

#include "chart/HistoryTrend.h"
#include "frame/AppContext.h"
#include "frame/BackgroundTask.h"
#include "frame/ChartViewer.h"
#include "frame/LoginLabels.h"
#include "frame/NoticeBox.h"
#include "frame/PageLayout.h"
#include "frame/QtText.h"
#include "frame/ShellOpen.h"
#include "notify/AppNotifier.h"
#include "notify/RankAlerts.h"
#include "ranking/KeywordHistoryWindow.h"
#include "ranking/KeywordRankFinder.h"
#include "ranking/TimedQuery.h"
#include "ranking/TitleWordSplitter.h"
#include "store/KeywordHistory.h"
#include "util/Text.h"
#include "widgets/ReportList.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace shangque {

namespace {

// Column indexes in the result list that the menu actions read.
constexpr int kColumnKeyword = 1;
constexpr int kColumnGoodsId = 2;
constexpr int kColumnRank = 6;

} // namespace

// Passes the events of one lookup from its worker to the page, tagged with the lookup's generation, so the
// page drops what a stopped lookup still reports.
class KeywordRankPage::Relay : public KeywordRankSink {
public:
    // With a notifier (timed lookups): the goods item's rank drops go out as alerts.
    Relay(KeywordRankPage* page, std::uint64_t generation, AppNotifier* notifier = nullptr, std::string goodsId = {})
        : m_page(page), m_generation(generation), m_notifier(notifier), m_goodsId(std::move(goodsId))
    {
    }

    // Each override only queues a call, so the page's members are touched on the UI thread alone.
    void ListCleared() override { Post([](KeywordRankPage* p, std::uint64_t g) { p->OnCleared(g); }); }
    void LookupStarted() override { Post([](KeywordRankPage* p, std::uint64_t g) { p->OnStarted(g); }); }
    void RowsAdded(std::vector<KeywordRankRow> rows) override
    {
        // The rows are moved into the queued call and on into OnRows, so a batch is not copied on
        // the way.
        Post([rows = std::move(rows)](KeywordRankPage* p, std::uint64_t g) mutable { p->OnRows(g, std::move(rows)); });
    }
    void Message(const std::string& text) override
    {
        Post([text = Q(text)](KeywordRankPage* p, std::uint64_t g) { p->OnMessage(g, text); });
    }
    void Finished(const KeywordLookupSummary& summary) override
    {
        // Alerts go out here, on the calling thread, before the finish is queued, and this holds
        // even for a lookup whose generation is no longer current.
        if (m_notifier)
            m_notifier->PostRankMoves(KeywordRankMoves(m_goodsId, summary));
        Post([completed = summary.completed](KeywordRankPage* p, std::uint64_t g) { p->OnFinished(g, completed); });
    }

private:
    template <typename Event> void Post(Event event)
    {
        // The page pointer and generation are copied into the functor, so the posted call does not
        // depend on the relay object.
        KeywordRankPage* page = m_page;
        const std::uint64_t generation = m_generation;
        // Queued with the page as context object: Qt runs the call on the page's thread and drops
        // it if the page is deleted first.
        QMetaObject::invokeMethod(
            page, [page, generation, event = std::move(event)]() mutable { event(page, generation); },
            Qt::QueuedConnection);
    }

    KeywordRankPage* m_page;
    const std::uint64_t m_generation;
    AppNotifier* m_notifier;
    const std::string m_goodsId;
};

KeywordRankPage::KeywordRankPage(AppContext& context, QWidget* parent) : QWidget(parent), m_context(context)
{
    // The first user of the context creates the store; later users share the same one.
    if (!m_context.keywordHistory)
        m_context.keywordHistory = std::make_shared<KeywordHistory>();
    m_history = m_context.keywordHistory;
    // The finder gate is dereferenced, so the context must already hold one.
    m_finder = std::make_unique<KeywordRankFinder>(*m_context.keywordFinderGate, *m_history);
    BuildControls();
    BuildMenu();
    if (!m_history->IsOpen()) {
        const HistoryResult opened = m_history->OpenKeywordHistory();
        // Opening messages are shown on the next event-loop turn, after the constructor has
        // returned, so a sink set right after construction receives them.
        QTimer::singleShot(0, this, [this, messages = opened.messages] {
            for (const std::string& message : messages)
                ShowMessage(Q(message));
        });
    }
}

KeywordRankPage::~KeywordRankPage()
{
    // Advancing the generation first turns every event still queued from the lookup into a no-op
    // before the finder is torn down.
    m_generation.Next();
    m_finder.reset(); // stops the lookup and waits for its worker, which ends at once
}

void KeywordRankPage::SetMessageSink(MessageSink sink)
{
    // Copied rather than moved, because the same sink also goes to the timed query.
    m_messageSink = sink;
    m_timedQuery->SetMessageSink(std::move(sink));
}

void KeywordRankPage::BuildControls()
{
    auto named = [this](auto* widget, const char* name) {
        widget->setObjectName(QString::fromUtf8(name));
        return widget;
    };
    // Editable but with no insert on Enter; an id enters the drop-down only when a lookup starts.
    m_goodsId = named(new QComboBox(this), "组合框2关键词排名2宝贝id");
    m_goodsId->setEditable(true);
    m_goodsId->setInsertPolicy(QComboBox::NoInsert);
    m_goodsId->setMinimumWidth(160);
    auto* paste = named(new QPushButton(QStringLiteral("粘贴"), this), "按钮2关键词排名2粘贴");
    auto* clearIds = named(new QPushButton(QStringLiteral("清空"), this), "按钮2关键词排名2清空宝贝id");
    auto* history = named(new QPushButton(QStringLiteral("历史记录"), this), "按钮2关键词排名2历史记录");
    m_splitButton = named(new QPushButton(QStringLiteral("按id智能拆词"), this), "按钮2关键词排名2智能拆词");

    m_keywords = named(new QPlainTextEdit(this), "编辑框2关键词排名2关键词");
    m_showAll = named(new QCheckBox(QStringLiteral("显示所有宝贝"), this), "选择框2关键词排名2显示所有宝贝");
    m_paidOnly = named(new QCheckBox(QStringLiteral("只显示直通车宝贝"), this), "选择框2关键词排名2只显示直通车宝贝");
    m_clearBefore = named(new QCheckBox(QStringLiteral("查询前清空表格"), this), "选择框2关键词排名2查询前清空表格");
    m_pages = named(new QLineEdit(QStringLiteral("1"), this), "编辑框2关键词排名2页数");
    m_pages->setMaximumWidth(40);
    m_lookupButton = named(new QPushButton(QStringLiteral("查排名"), this), "按钮2关键词排名2查排名");
    m_timedBox = named(new QCheckBox(QStringLiteral("定时查询"), this), "选择框2关键词排名2定时查询");
    m_interval = named(new QLineEdit(QStringLiteral("10"), this), "编辑框2关键词排名2定时查询");
    m_interval->setMaximumWidth(50);

    m_list = named(new ReportList(this), "超级列表框2关键词排名");
    const QStringList captions = QTexts(KeywordRankRow::Captions());
    m_list->SetColumns(captions, {50, 110, 110, 320, 70, 70, 90, 60, 100});
    m_list->SetStretchColumn(3); // the title: the rank columns after it stay in view
    m_list->SetSortRule(SortKind::Number, true);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("宝贝id："), this));
    top->addWidget(m_goodsId, 1);
    top->addWidget(paste);
    top->addWidget(clearIds);
    top->addWidget(history);
    top->addWidget(m_splitButton);

    auto* keywordGroup = new QGroupBox(QStringLiteral("待查关键词"), this);
    auto* keywordLayout = new QVBoxLayout(keywordGroup);
    keywordLayout->addWidget(m_keywords);

    auto* pagesRow = new QHBoxLayout;
    pagesRow->addWidget(new QLabel(QStringLiteral("前"), this));
    pagesRow->addWidget(m_pages);
    pagesRow->addWidget(new QLabel(QStringLiteral("页"), this));
    pagesRow->addStretch();
    auto* note = new QLabel(QStringLiteral("每页500个左右(含广告位置),要查前1000名请填2页。"), this);
    note->setWordWrap(true);

    QGroupBox* timedGroup = TimedQuery::NewGroup(m_timedBox, m_interval, this);

    auto* left = new QVBoxLayout;
    left->addWidget(keywordGroup, 1);
    left->addWidget(m_showAll);
    left->addWidget(m_paidOnly);
    left->addWidget(m_clearBefore);
    left->addLayout(pagesRow);
    left->addWidget(note);
    left->addWidget(m_lookupButton);
    left->addWidget(timedGroup);
    QWidget* leftPanel = FixedColumn(left, 230, this);

    auto* body = new QHBoxLayout;
    body->addWidget(leftPanel);
    body->addWidget(m_list, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(body, 1);

    // the display boxes are coupled: no "only paid" without "all items"
    connect(m_showAll, &QCheckBox::toggled, this, [this](bool on) {
        if (!on)
            m_paidOnly->setChecked(false);
    });
    // Copies paid-only's state onto show-all: ticking it ticks show-all, and unticking it unticks
    // show-all as well. The chain stops after one round, because setChecked with an unchanged
    // state emits no toggled.
    connect(m_paidOnly, &QCheckBox::toggled, m_showAll, &QCheckBox::setChecked);

    connect(paste, &QPushButton::clicked, this, [this] { m_goodsId->setEditText(QApplication::clipboard()->text()); });
    connect(clearIds, &QPushButton::clicked, this, [this] {
        m_goodsId->clear();
        // clear() empties the drop-down entries; the edit text is reset separately.
        m_goodsId->setEditText(QString());
    });
    connect(history, &QPushButton::clicked, this, &KeywordRankPage::OpenHistory);
    connect(m_splitButton, &QPushButton::clicked, this, &KeywordRankPage::SplitTitleWords);
    connect(m_lookupButton, &QPushButton::clicked, this, &KeywordRankPage::StartRankLookup);

    // The timer runs the same StartRankLookup as the button, so each timed cycle reads the
    // controls as they are at that moment.
    m_timedQuery = new TimedQuery(
        m_timedBox, m_interval, {3, QStringLiteral("请填写时间。"), QStringLiteral("时间不要小于3分钟。")},
        [this] { StartRankLookup(); }, this);
}

void KeywordRankPage::BuildMenu()
{
    connect(m_list->AddAction(QStringLiteral("排名走势")), &QAction::triggered, this, &KeywordRankPage::ShowRankTrend);
    m_list->AddCopyAction(QStringLiteral("复制id"), kColumnGoodsId);
    connect(m_list->AddAction(QStringLiteral("打开搜索")), &QAction::triggered, this, [this] {
        const QString keyword = CurrentCell(kColumnKeyword);
        // Both link actions do nothing when no row is current or the cell is empty.
        if (!keyword.isEmpty())
            OpenInShell(Q(KeywordRankFinder::MobileSearchUrl(keyword.toStdString())));
    });
    connect(m_list->AddAction(QStringLiteral("打开链接")), &QAction::triggered, this, [this] {
        const QString id = CurrentCell(kColumnGoodsId);
        if (!id.isEmpty())
            OpenInShell(Q(KeywordRankFinder::GoodsPageUrl(id.toStdString())));
    });
    m_list->AddCopyAction(QStringLiteral("复制关键词"), kColumnKeyword);
    m_list->AddCopyAction(QStringLiteral("复制排名"), kColumnRank);
    m_list->AddExportAction();
    connect(m_list->AddAction(QStringLiteral("清空")), &QAction::triggered, m_list, &ReportList::Clear);
}

void KeywordRankPage::ShowMessage(const QString& text)
{
    if (m_messageSink)
        m_messageSink(text);
    else
        NoticeBox(text, QGuiApplication::applicationDisplayName());
}

QString KeywordRankPage::CurrentCell(int column) const
{
    const int row = m_list->CurrentRow();
    // A negative row means no current row; the empty string then tells callers to do nothing.
    return row < 0 ? QString() : m_list->Cell(row, column);
}

// ---- lookup ----------------------------------------------------------------------------------------

void KeywordRankPage::StartRankLookup()
{
    // The page text is read with the interval box's number rule, and the limit is checked before
    // anything else changes.
    const int pages = TimedQuery::MinutesOf(m_pages->text());
    if (pages > KeywordRankFinder::kMaxPages) {
        ShowMessage(Q(KeywordRankFinder::kTooManyPagesMessage));
        return;
    }
    // Blank lines are removed from the typed id; a new non-empty id is added to the drop-down
    // once, and the box then shows the cleaned text.
    const QString goodsId = Q(RemoveBlankLines(m_goodsId->currentText().toStdString()));
    if (!goodsId.isEmpty() && m_goodsId->findText(goodsId) < 0)
        m_goodsId->addItem(goodsId);
    m_goodsId->setEditText(goodsId);

    KeywordLookupInput input;
    input.goods_id = goodsId.toStdString();
    // One entry per line, empty lines included, so the finder sees the keyword text as typed.
    for (const QString& line : m_keywords->toPlainText().split(QLatin1Char('\n')))
        input.keywords.push_back(line.toStdString());
    input.pages = pages;
    input.show_all = m_showAll->isChecked();
    input.paid_only = m_paidOnly->isChecked();
    input.clear_before = m_clearBefore->isChecked();
    input.timed = m_timedBox->isChecked();

    // Taken before the start call, so events from any earlier lookup already fail IsCurrent, even
    // ones that arrive before the new lookup reports.
    const std::uint64_t generation = m_generation.Next(); // whatever an earlier lookup still reports is dropped
    // Only timed lookups carry the notifier and goods id, so only they post rank-move alerts.
    auto relay = input.timed ? std::make_shared<Relay>(this, generation, &AppNotifier::Of(m_context), input.goods_id)
                             : std::make_shared<Relay>(this, generation);
    const auto start = m_finder->StartRankLookup(std::move(input), std::move(relay));
    // When the start reports Stopped, the button goes back to its idle caption at once.
    if (start.outcome == KeywordRankFinder::StartOutcome::Stopped)
        SetIdle();
    if (!start.message.empty())
        ShowMessage(Q(start.message));
}

void KeywordRankPage::SetIdle() { m_lookupButton->setText(QStringLiteral("查排名")); }

void KeywordRankPage::OnCleared(std::uint64_t generation)
{
    if (m_generation.IsCurrent(generation))
        m_list->Clear();
}

void KeywordRankPage::OnStarted(std::uint64_t generation)
{
    if (m_generation.IsCurrent(generation))
        m_lookupButton->setText(QStringLiteral("查询中"));
}

void KeywordRankPage::OnRows(std::uint64_t generation, std::vector<KeywordRankRow> rows)
{
    if (!m_generation.IsCurrent(generation))
        return;
    std::vector<std::vector<QString>> batch;
    batch.reserve(rows.size());
    // Numbering continues the list: with 3 rows shown and a batch of 2, the new rows get 4 and 5.
    int number = m_list->RowCount();
    for (const KeywordRankRow& row : rows) {
        std::vector<QString> cells;
        for (const std::string& cell : row.Cells(++number))
            cells.push_back(Q(cell));
        batch.push_back(std::move(cells));
    }
    m_list->AppendRows(batch);
}

void KeywordRankPage::OnMessage(std::uint64_t generation, const QString& text)
{
    if (m_generation.IsCurrent(generation))
        ShowMessage(text);
}

void KeywordRankPage::OnFinished(std::uint64_t generation, bool completed)
{
    if (!m_generation.IsCurrent(generation))
        return;
    SetIdle();
    // A timed cycle ends silently, and so does a lookup that did not complete; the finish message
    // follows only a completed manual lookup.
    if (completed && !m_timedBox->isChecked())
        ShowMessage(Q(KeywordRankFinder::kDoneMessage));
}

// ---- title words, history, trend ------------------------------------------------------------------

void KeywordRankPage::SplitTitleWords()
{
    // Only emptiness is checked here; blank lines are stripped when the split runs.
    if (m_goodsId->currentText().isEmpty()) {
        ShowMessage(Q(TitleWordSplitter::kMissingGoodsIdMessage));
        return;
    }
    LoginLabels& login = LoginLabels::Of(m_context);
    if (login.LoggedIn()) {
        RunTitleSplit();
        return;
    }
    login.OpenLoginWindow();
    // The connection is held in a shared pointer that its own slot captures, so the slot can
    // disconnect itself: it runs once, for the next closing of the login window.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(&login, &LoginLabels::loginWindowClosed, this, [this, connection] {
        disconnect(*connection);
        if (LoginLabels::Of(m_context).LoggedIn())
            RunTitleSplit();
        else
            ShowMessage(Q(TitleWordSplitter::kNotLoggedInMessage));
    });
}

void KeywordRankPage::RunTitleSplit()
{
    // A second request while a split runs is ignored, and the button stays disabled until the
    // result returns.
    if (m_splitting)
        return;
    m_splitting = true;
    m_splitButton->setEnabled(false);
    const std::string goodsId = RemoveBlankLines(m_goodsId->currentText().toStdString());
    // The session is captured by shared pointer, so the worker keeps it alive while it runs.
    std::shared_ptr<PlatformSession> session = m_context.session;
    RunInBackground(
        this,
        [goodsId, session] {
            // The cookie text is copied before the call, which may change `cookies`; both the sent
            // and the returned text go to the session for its update.
            const std::string sent = session->CookieText();
            std::string cookies = sent;
            TitleWordsResult result = TitleWordSplitter::SplitTitleWords(goodsId, cookies);
            session->UpdateCookieText(sent, cookies);
            return result;
        },
        [this](TitleWordsResult result) {
            m_splitting = false;
            m_splitButton->setEnabled(true);
            if (result.ok)
                m_keywords->setPlainText(Q(result.keywords_text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
            ShowMessage(Q(result.message));
        });
}

void KeywordRankPage::OpenHistory()
{
    KeywordHistoryWindow* window = KeywordHistoryWindow::Open(*m_history, this);
    window->SetRankLookupHandler([this](const QString& goodsId, const QString& keywords, int pages) {
        m_goodsId->setEditText(goodsId);
        // A page count of 0 (not known) leaves the page box as it is.
        if (pages > 0)
            m_pages->setText(QString::number(pages));
        QString text = keywords;
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        // The history hands over keywords each ending in CR LF: "a\r\nb\r\n" becomes "a\nb", so no
        // empty last line is searched.
        if (text.endsWith(QLatin1Char('\n')))
            text.chop(1);
        m_keywords->setPlainText(text);
        StartRankLookup();
    });
}

void KeywordRankPage::ShowRankTrend()
{
    const QString keyword = CurrentCell(kColumnKeyword);
    if (keyword.isEmpty())
        return;
    // The store is opened again before each trend and its messages are shown; the trend is built
    // even so and reports its own messages.
    const HistoryResult opened = m_history->OpenKeywordHistory();
    for (const std::string& message : opened.messages)
        ShowMessage(Q(message));
    const TrendResult trend =
        BuildKeywordTrend(*m_history, keyword.toStdString(), m_goodsId->currentText().toStdString());
    for (const std::string& message : trend.messages)
        ShowMessage(Q(message));
    if (trend.ok)
        ChartViewer::Open(Q(trend.option_text), this);
}

} // namespace shangque
