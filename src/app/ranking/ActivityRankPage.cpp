/*
 * Holds the activity rank tab, which looks up goods' places in an activity channel and lists them
 * in an image grid. A lookup runs inside ActivityRankFinder; its events go to a Relay that queues
 * them, and Flush applies them on the UI thread in batches. A generation counter, advanced on
 * every start, stop and destruction, makes Flush ignore batches of a lookup that has been
 * replaced. The channel boxes load their lists only when opened, TimedQuery repeats StartLookup at
 * the interval given, and the grid's context menu copies, opens or clears rows.
 */
#include "ranking/ActivityRankPage.h"

#include "frame/AppContext.h"
#include "frame/BackgroundTask.h"
#include "frame/NoticeBox.h"
#include "frame/PageLayout.h"
#include "frame/QtText.h"
#include "frame/UiEventQueue.h"
#include "ranking/ActivityAlertSound.h"
#include "ranking/ActivityRankFinder.h"
#include "ranking/CategoryComboBox.h"
#include "ranking/CategoryRankFinder.h"
#include "ranking/GoodsGridActions.h"
#include "ranking/PictureLoader.h"
#include "ranking/TimedQuery.h"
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
#include <QVBoxLayout>

#include <mutex>
#include <vector>

namespace shangque {

// Collects the events of one lookup on its worker; the page applies them in batches on the UI thread.
class ActivityRankPage::Relay : public ActivityRankSink {
public:
    // One type for all four sink calls; only the fields of its kind are filled.
    struct Event {
        enum Kind { Rows, Hit, Message, Finished } kind = Rows;
        std::vector<ActivityRankRow> rows = {};
        std::string text = {};
    };

    // The flush callback carries the generation this relay was made for, so Flush can tell batches
    // of a replaced relay.
    Relay(ActivityRankPage* page, std::uint64_t generation)
        : m_queue(page, [page, generation] { page->Flush(generation); })
    {
    }

    void Hit(const std::string& goods_id) override { Post({ Event::Hit, {}, goods_id }); }
    void RowsAdded(std::vector<ActivityRankRow> rows) override { Post({ Event::Rows, std::move(rows), {} }); }
    void Message(const std::string& text) override { Post({ Event::Message, {}, text }); }
    // The summary is dropped: Flush only needs to know that the lookup ended.
    void Finished(const ActivityLookupSummary&) override { Post({ Event::Finished }); }

    std::vector<Event> Take() { return m_queue.Take(); }

private:
    void Post(Event event) { m_queue.Post(std::move(event)); }

    UiEventQueue<Event> m_queue;
};

ActivityRankPage::ActivityRankPage(AppContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_finder(std::make_unique<ActivityRankFinder>())
{
    m_pictures = new PictureLoader(3, this);
    m_sound = new ActivityAlertSound(this);
    BuildControls();
}

ActivityRankPage::~ActivityRankPage()
{
    // The generation moves on before the finder goes, so any Flush already queued for the running
    // lookup finds itself stale.
    m_generation.Next();
    m_finder.reset();
}

// The sink is shared with TimedQuery, so the interval box's complaints appear in the same place as
// the page's messages.
void ActivityRankPage::SetMessageSink(MessageSink sink)
{
    m_messageSink = sink;
    m_timedQuery->SetMessageSink(std::move(sink));
}

void ActivityRankPage::BuildControls()
{
    auto named = [](auto* widget, const char* name) {
        widget->setObjectName(QString::fromUtf8(name));
        return widget;
    };
    m_channel = named(new CategoryComboBox(this), "组合框2活动排名2一级分类");
    m_channel->SetPopupLoader([this] { LoadChannels(); });
    m_subChannel = named(new CategoryComboBox(this), "组合框2活动排名2二级分类");
    m_subChannel->SetPopupLoader([this] { LoadSubChannels(); });
    m_goodsIds = named(new QPlainTextEdit(this), "编辑框2活动排名2宝贝id");
    m_listAll = named(
        new QCheckBox(QStringLiteral("显示该分类下的所有宝贝(500个左右)"), this), "选择框2活动排名2显示所有宝贝");
    m_queryButton = named(new QPushButton(QStringLiteral("查排名"), this), "按钮2活动排名2查排名");
    m_stopButton = named(new QPushButton(QStringLiteral("停止"), this), "按钮2活动排名2停止");
    m_timedBox = named(new QCheckBox(QStringLiteral("定时查询"), this), "选择框2活动排名2定时查询");
    m_interval = named(new QLineEdit(QStringLiteral("10"), this), "编辑框2活动排名2定时查询");
    m_interval->setMaximumWidth(50);

    m_grid = named(new ImageGrid(this), "高级表格2活动排名2排名");
    const QStringList captions = QTexts(ActivityRankRow::Captions());
    m_grid->SetColumns(captions, { 45, 64, 110, 300, 65, 65, 90, 70 });
    m_grid->SetRowHeight(64);
    m_grid->SetStretchColumn(3); // the title: the rank columns after it stay in view

    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("宝贝所在分类："), this));
    // Pairs each caption with its combo box, one row per level.
    for (auto [caption, box] : { std::pair { "一级分类：", m_channel }, std::pair { "二级分类：", m_subChannel } }) {
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(QString::fromUtf8(caption), this));
        row->addWidget(box, 1);
        left->addLayout(row);
    }
    left->addWidget(new QLabel(QStringLiteral("待查宝贝id："), this));
    left->addWidget(m_goodsIds, 1);
    left->addWidget(m_listAll);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_queryButton);
    buttons->addWidget(m_stopButton);
    left->addLayout(buttons);
    left->addWidget(TimedQuery::NewGroup(m_timedBox, m_interval, this));
    for (const char* text : { ActivityRankFinder::kSoundHint, ActivityRankFinder::kDepthHint }) {
        auto* hint = new QLabel(QString::fromUtf8(text), this);
        hint->setWordWrap(true);
        left->addWidget(hint);
    }

    PlaceBesideResults(this, left, 280, m_grid);

    // The interval box uses the category finder's minimum and its messages; each time the timer
    // fires, StartLookup runs as though the button were clicked.
    m_timedQuery = new TimedQuery(
        m_timedBox, m_interval,
        { CategoryRankFinder::kMinimumMinutes, Q(CategoryRankFinder::kTimeEmptyMessage),
            Q(CategoryRankFinder::kTimeTooShortMessage) },
        [this] { StartLookup(); }, this);

    // While list-all is ticked, the id box is greyed and StartLookup accepts it empty.
    connect(m_listAll, &QCheckBox::toggled, m_goodsIds, [this](bool on) { m_goodsIds->setEnabled(!on); });
    connect(m_queryButton, &QPushButton::clicked, this, &ActivityRankPage::StartLookup);
    connect(m_stopButton, &QPushButton::clicked, this, &ActivityRankPage::StopLookup);
    m_menu = m_grid->contextMenu(); // opens on a right click on the grid
    m_menu->addAction(QStringLiteral("复制id"), this, &ActivityRankPage::CopyGoodsId);
    m_menu->addAction(QStringLiteral("打开连接"), this, &ActivityRankPage::OpenGoodsPage);
    m_menu->addAction(QStringLiteral("复制到Excel表格"), this, &ActivityRankPage::CopyToExcel);
    m_menu->addAction(QStringLiteral("清空"), this, &ActivityRankPage::ClearGrid);
}

// ---- the channel boxes -------------------------------------------------------------------------------

void ActivityRankPage::LoadChannels()
{
    // The sub-channel list depends on the chosen channel, so it is emptied whenever the channel
    // list is reloaded.
    m_subChannel->clear();
    m_channel->SetItems(ActivityRankFinder::LoadActivityChannels());
    m_channel->ShowList();
}

void ActivityRankPage::LoadSubChannels()
{
    m_subChannel->clear();
    const int channel = static_cast<int>(m_channel->SelectedId());
    // The new-arrivals channel has no sub-channels, so it is checked before the negative "nothing
    // chosen" id.
    if (channel == ActivityRankFinder::kNewArrivals) {
        ShowMessage(Q(ActivityRankFinder::kNoSubChannelsMessage));
        return;
    }
    if (channel < 0)
        return; // no channel chosen: nothing to load
    // Loaded off the UI thread; the list is set and opened in the callback.
    RunInBackground(
        this, [channel] { return ActivityRankFinder::LoadActivitySubChannels(channel); },
        [this](SubChannelList list) {
            m_subChannel->SetItems(list.items);
            m_subChannel->ShowList();
        });
}

// ---- lookups -----------------------------------------------------------------------------------------

void ActivityRankPage::StartLookup()
{
    const QString text = m_goodsIds->toPlainText();
    // A lookup needs either goods ids or list-all.
    if (!m_listAll->isChecked() && text.isEmpty()) {
        ShowMessage(Q(ActivityRankFinder::kMissingGoodsMessage));
        return;
    }
    ActivityLookupInput input;
    input.channel = static_cast<int>(m_channel->SelectedId());
    input.sub_channel = m_subChannel->SelectedId();
    input.goods_ids = CategoryRankFinder::SplitGoodsIds(text.toStdString());
    input.list_all = m_listAll->isChecked();
    input.timed = m_timedBox->isChecked();
    m_queryButton->setEnabled(false);
    // A fresh generation for the new relay, so a Flush queued by the previous relay no longer
    // matches.
    m_relay = std::make_shared<Relay>(this, m_generation.Next());
    m_finder->Start(std::move(input), m_relay); // a lookup still running is stopped first
}

void ActivityRankPage::StopLookup()
{
    m_finder->Stop();
    // Moving the generation on drops events already queued, including a Finished, so the button is
    // re-enabled here.
    m_generation.Next();
    m_relay.reset();
    m_queryButton->setEnabled(true);
}

void ActivityRankPage::Flush(std::uint64_t generation)
{
    // m_relay is null after a Finished or a stop, so late callbacks do nothing.
    if (!m_generation.IsCurrent(generation) || !m_relay)
        return;
    // Take drains everything queued so far, so one Flush may apply many events.
    std::vector<Relay::Event> events = m_relay->Take();
    std::vector<QString> messages;
    bool finished = false;
    for (Relay::Event& event : events) {
        switch (event.kind) {
        case Relay::Event::Rows: {
            std::vector<std::vector<QString>> rows;
            // Numbering continues from the grid: with 10 rows already there, the first new row is
            // numbered 11.
            int number = m_grid->RowCount();
            for (const ActivityRankRow& row : event.rows) {
                std::vector<QString> texts;
                for (const std::string& cell : row.Cells(++number))
                    texts.push_back(Q(cell));
                // The picture cell is left blank; the picture is filled in once PictureLoader
                // delivers it.
                texts[ActivityRankRow::kPictureColumn].clear();
                rows.push_back(std::move(texts));
            }
            // Each picture callback captures its row index, counted from the first appended row.
            const int first = m_grid->AppendRows(rows);
            for (std::size_t i = 0; i < event.rows.size(); ++i)
                m_pictures->Load(Q(event.rows[i].picture_url),
                    [grid = m_grid, row = first + static_cast<int>(i)](
                        const QPixmap& picture) { grid->SetPicture(row, ActivityRankRow::kPictureColumn, picture); });
            break;
        }
        case Relay::Event::Hit:
            m_sound->Play();
            break;
        case Relay::Event::Message:
            messages.push_back(Q(event.text));
            break;
        case Relay::Event::Finished:
            finished = true;
            break;
        }
    }
    // Dropping the relay ends the lookup for Flush; later callbacks return early.
    if (finished) {
        m_relay.reset();
        m_queryButton->setEnabled(true);
    }
    // Messages come last, after the rows and the button state of this batch are already applied.
    for (const QString& message : messages)
        ShowMessage(message);
}

// ---- the grid and its menu -----------------------------------------------------------------------------

void ActivityRankPage::CopyGoodsId()
{
    CopyCurrentGoodsId(*m_grid, [this](const QString& text) { ShowMessage(text); });
}

void ActivityRankPage::OpenGoodsPage()
{
    OpenCurrentGoodsPage(*m_grid, [this](const QString& text) { ShowMessage(text); });
}

void ActivityRankPage::CopyToExcel()
{
    m_grid->CopyGridToClipboard(false);
    // The message notes that the main pictures are not copied.
    const QString text = QStringLiteral("复制完成，请粘贴到Excel表格中，主图暂时无法复制");
    if (m_messageSink)
        m_messageSink(text);
    else
        NoticeBox(text);
}

void ActivityRankPage::ClearGrid()
{
    // Loads are cancelled before the grid is cleared, so pending callbacks do not set pictures by
    // row index in the emptied grid.
    m_pictures->CancelAll();
    m_grid->Clear();
}

// Without a sink the notice box is titled with the application's display name, unlike the untitled
// box of CopyToExcel.
void ActivityRankPage::ShowMessage(const QString& text)
{
    if (m_messageSink)
        m_messageSink(text);
    else
        NoticeBox(text, QGuiApplication::applicationDisplayName());
}

} // namespace shangque
