/*
 * Runs the category rank tab: three category boxes fill on demand from background loads, and a
 * lookup hands the chosen category ids and goods ids to CategoryRankFinder, whose worker reports
 * through a Relay. The Relay queues events, and each queued flush carries the generation it was
 * made for, so Flush applies a batch only while that generation is current and a relay is set.
 * Launching, stopping and destruction each advance the generation. Rows get a key on the worker
 * and a grid row on the UI thread, and later rank, failure and change events find their row
 * through rowOfKey. The category history store is shared by the finder and the history window.
 */
#include "ranking/CategoryRankPage.h"

#include "frame/AppContext.h"
#include "frame/BackgroundTask.h"
#include "frame/NoticeBox.h"
#include "frame/PageLayout.h"
#include "frame/QtText.h"
#include "frame/UiEventQueue.h"
#include "notify/AppNotifier.h"
#include "notify/RankAlerts.h"
#include "ranking/CategoryComboBox.h"
#include "ranking/CategoryHistoryWindow.h"
#include "ranking/CategoryRankFinder.h"
#include "ranking/GoodsGridActions.h"
#include "ranking/MobileClientHeader.h"
#include "ranking/PictureLoader.h"
#include "ranking/TimedQuery.h"
#include "store/CategoryHistory.h"
#include "store/SettingsFile.h"
#include "widgets/ImageGrid.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <map>
#include <mutex>
#include <vector>

namespace shangque {

namespace {

// Used by Flush: a rank reported with a paid count is written in kPaidRankColor and the count
// itself in kPaidSlotColor; other ranks use the grid's default colour.
const QColor kPaidRankColor(255, 0, 0);
const QColor kPaidSlotColor(0, 0, 255);

// The bundle id of the app's header lines from the settings file; the first start writes the default there.
void LoadBundleSetting(const QString& settingsPath)
{
    SettingsFile file(
        settingsPath.isEmpty() ? SettingsFile::DefaultPath() : std::filesystem::path(settingsPath.toStdString()));
    // Saves only when the file loaded and LoadBundleId returns true; otherwise the file on disk is
    // left as it was.
    if (file.Load() && MobileClientHeader::LoadBundleId(file))
        file.Save();
}

} // namespace

// Collects the events of one lookup on its worker and has the page apply them in batches: the first event
// of a batch posts one flush to the UI thread, which then takes every event that has arrived by then.
class CategoryRankPage::Relay : public CategoryRankSink {
public:
    // Events are built with positional braces in field order (kind, key, row, level, position,
    // paidCount, text, caption), so reordering these fields would silently move values; a Change,
    // for example, puts its text in the seventh slot.
    struct Event {
        enum Kind { Row, Rank, RankFailed, Message, Finished, Change } kind = Row;
        int key = 0;
        CategoryRankRow row = {};
        int level = 0;
        int position = 0;
        int paidCount = 0;
        std::string text = {};
        std::string caption = {};
    };

    // With a notifier (timed lookups): rank drops of the chosen levels go out as alerts.
    Relay(CategoryRankPage* page, std::uint64_t generation, AppNotifier* notifier = nullptr,
        std::array<long long, 3> categoryIds = {})
        : m_queue(page, [page, generation] { page->Flush(generation); })
        , m_notifier(notifier)
        , m_categoryIds(categoryIds)
    {
    }

    void RowAdded(int key, const CategoryRankRow& row) override
    {
        // Runs on the worker; a goods id reported twice keeps only its latest key, so GoodsDone
        // then updates only that later row.
        m_keyOfGoods[row.goods_id] = key;
        Post({ Event::Row, key, row });
    }
    void GoodsDone(const CategoryGoodsResult& result) override
    {
        // A result for a goods id that never got a row posts nothing.
        if (const auto found = m_keyOfGoods.find(result.goods_id); found != m_keyOfGoods.end())
            Post({ Event::Change, found->second, {}, 0, 0, 0, result.change });
    }
    void RankSet(int key, int level, int position, int paidCount) override
    {
        Post({ Event::Rank, key, {}, level, position, paidCount });
    }
    void RankFailed(int key, int level) override { Post({ Event::RankFailed, key, {}, level }); }
    void Message(const std::string& text, const std::string& caption) override
    {
        Post({ Event::Message, 0, {}, 0, 0, 0, text, caption });
    }
    void Finished(const CategoryLookupSummary& summary) override
    {
        // Rank moves go out before the Finished event is queued, and only for relays built with a
        // notifier.
        if (m_notifier)
            m_notifier->PostRankMoves(CategoryRankMoves(m_categoryIds, summary));
        Post({ Event::Finished });
    }

    std::vector<Event> Take() { return m_queue.Take(); }

    // Filled by Flush as rows are appended and emptied by ClearGrid, so events for cleared rows
    // find no entry and are skipped.
    std::map<int, int> rowOfKey; // UI thread: the grid row of each row key

private:
    void Post(Event event) { m_queue.Post(std::move(event)); }

    UiEventQueue<Event> m_queue;
    AppNotifier* m_notifier;
    const std::array<long long, 3> m_categoryIds;
    std::map<std::string, int> m_keyOfGoods; // worker thread: the row key of each goods id
};

CategoryRankPage::CategoryRankPage(AppContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_history(std::make_shared<CategoryHistory>())
{
    LoadBundleSetting(m_context.settingsPath);
    // The finder holds the history store by reference; the page keeps that store alive through its
    // shared pointer.
    m_finder = std::make_unique<CategoryRankFinder>(*m_history);
    m_pictures = new PictureLoader(3, this);
    BuildControls();
    const HistoryResult opened = m_history->OpenCategoryHistory();
    if (!opened.ok)
        QTimer::singleShot(0, this, [this, messages = opened.messages] {
            for (const std::string& message : messages)
                ShowMessage(Q(message));
        });
}

CategoryRankPage::~CategoryRankPage()
{
    // Advancing the generation first makes any flush already queued for this page find its
    // generation stale.
    m_generation.Next();
    m_finder.reset(); // stops the lookup and waits for its worker, which ends at once
}

void CategoryRankPage::SetMessageSink(MessageSink sink)
{
    m_messageSink = sink;
    // Needs m_timedQuery, which BuildControls creates in the constructor; messages from the timed
    // query reach the sink with an empty caption.
    m_timedQuery->SetMessageSink([sink](const QString& text) { sink(text, {}); });
}

void CategoryRankPage::BuildControls()
{
    auto named = [](auto* widget, const char* name) {
        widget->setObjectName(QString::fromUtf8(name));
        return widget;
    };
    const char* levelNames[3] = { "组合框2类目排名2一级分类", "组合框2类目排名2二级分类", "组合框2类目排名2三级分类" };
    for (int level = 1; level <= 3; ++level) {
        m_levels[level - 1] = named(new CategoryComboBox(this), levelNames[level - 1]);
        // Each level box loads its list through LoadLevel with its 1-based level when it is
        // opened.
        m_levels[level - 1]->SetPopupLoader([this, level] { LoadLevel(level); });
    }
    m_goodsIds = named(new QPlainTextEdit(this), "编辑框2类目排名2宝贝id");
    m_listAll = named(
        new QCheckBox(QStringLiteral("显示该分类下的所有宝贝(500个左右)"), this), "选择框2类目排名2显示所有宝贝");
    m_paidOnly = named(new QCheckBox(QStringLiteral("只显示直通车"), this), "选择框2类目排名2只显示直通车");
    m_queryButton = named(new QPushButton(QStringLiteral("查排名"), this), "按钮2类目排名2查排名");
    m_stopButton = named(new QPushButton(QStringLiteral("停止"), this), "按钮2类目排名2停止");
    auto* history = named(new QPushButton(QStringLiteral("历史记录"), this), "按钮2类目排名2历史记录");
    m_timedBox = named(new QCheckBox(QStringLiteral("定时查询"), this), "选择框2类目排名2定时查询");
    m_interval = named(new QLineEdit(QStringLiteral("10"), this), "编辑框2类目排名2定时查询");
    m_interval->setMaximumWidth(50);

    m_grid = named(new ImageGrid(this), "高级表格2类目排名2排名");
    const QStringList captions = QTexts(CategoryRankRow::Captions());
    m_grid->SetColumns(captions, { 40, 64, 95, 300, 58, 58, 56, 64, 64, 64, 64 });
    m_grid->SetRowHeight(64);
    m_grid->SetStretchColumn(3); // the title: the rank columns after it stay in view

    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("宝贝所在分类："), this));
    const char* levelCaptions[3] = { "一级分类：", "二级分类：", "三级分类：" };
    for (int level = 0; level < 3; ++level) {
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(QString::fromUtf8(levelCaptions[level]), this));
        row->addWidget(m_levels[level], 1);
        left->addLayout(row);
    }
    left->addWidget(new QLabel(QStringLiteral("待查宝贝id(一行一个)："), this));
    left->addWidget(m_goodsIds, 1);
    left->addWidget(m_listAll);
    left->addWidget(m_paidOnly);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_queryButton);
    buttons->addWidget(m_stopButton);
    buttons->addWidget(history);
    left->addLayout(buttons);
    left->addWidget(TimedQuery::NewGroup(m_timedBox, m_interval, this));
    auto* hint = new QLabel(Q(CategoryRankFinder::kHint).replace(QStringLiteral("\r\n"), QStringLiteral("\n")), this);
    hint->setWordWrap(true);
    left->addWidget(hint);

    PlaceBesideResults(this, left, 280, m_grid);

    // The timed query checks the interval box against kMinimumMinutes with the two messages and
    // calls RunTimedCycle on each cycle.
    m_timedQuery = new TimedQuery(
        m_timedBox, m_interval,
        { CategoryRankFinder::kMinimumMinutes, Q(CategoryRankFinder::kTimeEmptyMessage),
            Q(CategoryRankFinder::kTimeTooShortMessage) },
        [this] { RunTimedCycle(); }, this);

    // "只显示直通车" lists all; clearing "显示…所有宝贝" clears it again; listing all needs no goods ids.
    connect(m_listAll, &QCheckBox::toggled, this, [this](bool on) {
        // With listing all on, the goods-id box is disabled and Launch ignores its text.
        m_goodsIds->setEnabled(!on);
        if (!on)
            m_paidOnly->setChecked(false);
    });
    connect(m_paidOnly, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            m_listAll->setChecked(true);
    });
    connect(m_queryButton, &QPushButton::clicked, this, &CategoryRankPage::StartLookup);
    connect(m_stopButton, &QPushButton::clicked, this, &CategoryRankPage::StopLookup);
    connect(history, &QPushButton::clicked, this, &CategoryRankPage::OpenHistory);
    m_menu = m_grid->contextMenu(); // opens on a right click on the grid
    m_menu->addAction(QStringLiteral("复制id"), this, &CategoryRankPage::CopyGoodsId);
    m_menu->addAction(QStringLiteral("打开连接"), this, &CategoryRankPage::OpenGoodsPage);
    m_menu->addAction(QStringLiteral("清空"), this, &CategoryRankPage::ClearGrid);
    m_menu->addSeparator();
    m_menu->addAction(QStringLiteral("复制到Excel表格"), this, &CategoryRankPage::CopyToExcel);
}

// ---- the category boxes -----------------------------------------------------------------------------

void CategoryRankPage::LoadLevel(int level)
{
    // Level is 1-based: level 1 reads the top categories, while levels 2 and 3 read the children
    // of the box one level up.
    CategoryComboBox* box = m_levels[level - 1];
    if (level == 1) {
        RunInBackground(
            this, [] { return CategoryRankFinder::LoadTopCategories(); },
            [this, box](std::vector<CategoryItem> items) {
                if (!items.empty()) // nothing read: the boxes keep what they hold
                    for (CategoryComboBox* each : m_levels)
                        each->clear();
                if (!items.empty())
                    box->SetItems(items);
                // The list opens even when nothing was read, and then shows the old items.
                box->ShowList();
            });
        return;
    }
    const long long parent = m_levels[level - 2]->SelectedId();
    // With no parent chosen nothing is loaded and the list does not open.
    if (parent < 0)
        return;
    RunInBackground(
        this, [level, parent] { return CategoryRankFinder::LoadSubCategories(level, parent); },
        [this, box, level](std::vector<CategoryItem> items) {
            // Loading level 2 empties level 3, whose items belonged to the old level 2 choice; a
            // level 3 load clears nothing else, and an empty result leaves the box empty.
            if (level == 2)
                m_levels[2]->clear();
            box->SetItems(items);
            box->ShowList();
        });
}

// ---- lookups -----------------------------------------------------------------------------------------

void CategoryRankPage::StartLookup()
{
    // Only a truly empty box counts here, so text of only whitespace goes on to Launch. Listing
    // all clears the grid first, while a lookup by goods ids adds rows after those already shown.
    if (m_goodsIds->toPlainText().isEmpty()) {
        if (!m_listAll->isChecked()) {
            ShowMessage(Q(CategoryRankFinder::kMissingGoodsMessage));
            return;
        }
        ClearGrid();
    }
    Launch(false);
}

void CategoryRankPage::RunTimedCycle()
{
    // Each timed cycle starts from an empty grid and runs silent, so its rank drops go to the
    // notifier.
    ClearGrid();
    Launch(true);
}

void CategoryRankPage::Launch(bool silent)
{
    CategoryLookupInput input;
    for (int level = 0; level < 3; ++level)
        input.category_ids[level] = m_levels[level]->SelectedId();
    input.list_all = m_listAll->isChecked();
    input.paid_only = m_paidOnly->isChecked();
    input.silent = silent;
    if (!input.list_all)
        input.goods_ids = CategoryRankFinder::SplitGoodsIds(m_goodsIds->toPlainText().toStdString());
    // The button stays disabled until a Finished event is flushed or StopLookup runs.
    m_queryButton->setEnabled(false);
    // Each launch takes a new generation, so flushes still queued for the previous relay are
    // dropped; only silent lookups get the notifier and the category ids for alerts.
    m_relay = silent ? std::make_shared<Relay>(this, m_generation.Next(), &AppNotifier::Of(m_context), input.category_ids)
                     : std::make_shared<Relay>(this, m_generation.Next());
    m_finder->Start(std::move(input), m_relay); // a lookup still running is stopped first
}

void CategoryRankPage::StopLookup()
{
    m_finder->Stop();
    // Advancing the generation after the stop also drops events queued before it, and resetting
    // the relay makes any later flush return at once.
    m_generation.Next(); // events still queued are dropped
    m_relay.reset();
    m_queryButton->setEnabled(true);
}

void CategoryRankPage::Flush(std::uint64_t generation)
{
    // Stale flushes return at once; a current one takes every event that has arrived by now.
    if (!m_generation.IsCurrent(generation) || !m_relay)
        return;
    // The local copy keeps the relay alive for the whole batch, even after m_relay is reset on
    // Finished.
    std::shared_ptr<Relay> relay = m_relay;
    std::vector<Relay::Event> events = relay->Take();
    std::vector<std::pair<QString, QString>> messages;
    bool finished = false;
    for (Relay::Event& event : events) {
        switch (event.kind) {
        case Relay::Event::Row: {
            // Row numbers continue from the grid: with 4 rows shown, the new row is numbered 5.
            const auto cells = event.row.Cells(m_grid->RowCount() + 1);
            std::vector<QString> texts;
            for (const std::string& cell : cells)
                texts.push_back(Q(cell));
            // The picture cell holds no text; the picture arrives later through the loader and is
            // drawn into the same row index, which is why ClearGrid cancels pending loads first.
            texts[CategoryRankRow::kPictureColumn].clear();
            const int row = m_grid->AppendRows({ texts });
            relay->rowOfKey[event.key] = row;
            m_pictures->Load(Q(event.row.picture_url), [grid = m_grid, row](const QPixmap& picture) {
                grid->SetPicture(row, CategoryRankRow::kPictureColumn, picture);
            });
            break;
        }
        case Relay::Event::Rank: {
            const auto found = relay->rowOfKey.find(event.key);
            if (found == relay->rowOfKey.end())
                break; // its row went with "清空"
            // Example: level 2, position 17 and paidCount 3 write a blue 3 into the paid slot
            // column and a red 17 into the second rank column; with paidCount 0 only the 17 is
            // written, in the default colour.
            const bool paid = event.paidCount > 0;
            if (paid)
                m_grid->SetText(
                    found->second, CategoryRankRow::kPaidSlotColumn, QString::number(event.paidCount), kPaidSlotColor);
            // Levels 1 to 3 map to the three rank columns starting at kFirstRankColumn.
            m_grid->SetText(found->second, CategoryRankRow::kFirstRankColumn + event.level - 1,
                QString::number(event.position), paid ? kPaidRankColor : QColor());
            break;
        }
        case Relay::Event::RankFailed: {
            const auto found = relay->rowOfKey.find(event.key);
            if (found != relay->rowOfKey.end())
                m_grid->SetText(found->second, CategoryRankRow::kFirstRankColumn + event.level - 1,
                    Q(CategoryRankFinder::kFailedText));
            break;
        }
        case Relay::Event::Change: {
            const auto found = relay->rowOfKey.find(event.key);
            if (found != relay->rowOfKey.end())
                m_grid->SetText(found->second, CategoryRankRow::kChangeColumn, Q(event.text), QColor());
            break;
        }
        case Relay::Event::Message:
            messages.emplace_back(Q(event.text), Q(event.caption));
            break;
        case Relay::Event::Finished:
            finished = true;
            break;
        }
    }
    // Finished ends the lookup on this page: the relay is dropped, so later flushes return, and
    // querying is allowed again.
    if (finished) {
        m_relay.reset();
        m_queryButton->setEnabled(true);
    }
    // Messages show only after the whole batch is applied, so a blocking message box does not hold
    // back grid updates from the same batch.
    for (const auto& [text, caption] : messages)
        ShowMessage(text, caption);
}

// ---- the grid and its menu -----------------------------------------------------------------------------

void CategoryRankPage::CopyGoodsId()
{
    CopyCurrentGoodsId(*m_grid, [this](const QString& text) { ShowMessage(text); });
}

void CategoryRankPage::OpenGoodsPage()
{
    OpenCurrentGoodsPage(*m_grid, [this](const QString& text) { ShowMessage(text); });
}

void CategoryRankPage::ClearGrid()
{
    // Pending pictures are cancelled before the rows go, so none is drawn into a row index reused
    // by the next rows; emptying rowOfKey makes later events for the cleared rows skip.
    m_pictures->CancelAll();
    m_grid->Clear();
    if (m_relay)
        m_relay->rowOfKey.clear();
}

void CategoryRankPage::CopyToExcel()
{
    m_grid->CopyGridToClipboard(false);
    // With a sink the notice goes there with its caption; otherwise a notice box shows it.
    if (m_messageSink)
        m_messageSink(QStringLiteral("复制完成，请粘贴到Excel表格中，主图暂时无法复制！"), QStringLiteral("友情提醒"));
    else
        NoticeBox(QStringLiteral("复制完成，请粘贴到Excel表格中，主图暂时无法复制！"));
}

void CategoryRankPage::OpenHistory()
{
    // The window belongs to the top-level window, not the page; the QPointer lets the handler drop
    // the text if the page is gone.
    auto* window = CategoryHistoryWindow::Open(*m_history, this->window());
    QPointer<CategoryRankPage> page(this);
    window->SetGoodsBoxHandler([page](const QString& text) {
        if (page)
            page->SetGoodsIdText(text);
    });
}

void CategoryRankPage::SetGoodsIdText(const QString& text)
{
    QString lines = text;
    // Ids from the history window are joined with \r\n; the box gets plain line feeds.
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    m_goodsIds->setPlainText(lines);
}

void CategoryRankPage::ShowMessage(const QString& text, const QString& caption)
{
    // Without a sink, an empty caption falls back to the application's display name.
    if (m_messageSink)
        m_messageSink(text, caption);
    else
        NoticeBox(text, caption.isEmpty() ? QGuiApplication::applicationDisplayName() : caption);
}

} // namespace shangque
