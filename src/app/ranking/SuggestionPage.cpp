/*
 * Runs SuggestionMiner from the page and shows its rows in an ImageGrid as they arrive. Each run
 * gets a new Relay and a new generation number. The worker pushes rows into the relay, which posts
 * FlushRows, OnLevel and OnFinished to the UI thread, and each of these ignores a generation that
 * is no longer current. Rows are written at their own number, with the grid grown through
 * SetTableRows. Stopping, finishing and clearing each drain or discard what the relay still holds.
 */
#include "ranking/SuggestionPage.h"

#include "frame/AppContext.h"
#include "frame/NoticeBox.h"
#include "frame/QtText.h"
#include "ranking/SuggestionMiner.h"
#include "widgets/ImageGrid.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>
#include <mutex>
#include <vector>

namespace shangque {

namespace {

const char* const kHint
    = "提示：\n\n"
      "1.结果为关键词搜索下拉框的词，可作为标题优化、开车选词，一般都是搜索量较大的词。数据都是官方数据。\n\n"
      "2.使用方法：放入根词，如：男鞋 ，一行一个词，支持批量。\n\n"
      "3.右键还有更多功能。（如需整列复制请单击表头选中复制）\n\n"
      "4.一次性最多挖15000个词。";

} // namespace

// Collects the rows of one run on the worker and has the page show them in batches: the first row of a
// batch posts one flush to the UI thread, which then takes every row that has arrived by then.
class SuggestionPage::Relay : public SuggestionSink {
public:
    Relay(SuggestionPage* page, std::uint64_t generation)
        : m_page(page)
        , m_generation(generation)
    {
    }

    void RowAdded(const LongTailRow& row) override
    {
        // Only the row that finds the buffer empty posts a flush. Rows arriving before that flush
        // runs join its batch, and while FlushRows leaves rows behind it reposts itself, so no
        // second post is needed.
        bool first = false;
        {
            std::lock_guard lock(m_mutex);
            first = m_pending.empty();
            m_pending.push_back(row);
        }
        if (first) {
            SuggestionPage* page = m_page;
            const std::uint64_t generation = m_generation;
            QMetaObject::invokeMethod(
                page, [page, generation] { page->FlushRows(generation); }, Qt::QueuedConnection);
        }
    }

    void LevelStarted(std::size_t root, std::size_t roots, MiningLevel level) override
    {
        SuggestionPage* page = m_page;
        const std::uint64_t generation = m_generation;
        QMetaObject::invokeMethod(
            page,
            [page, generation, root = int(root), roots = int(roots), level = int(level)] {
                page->OnLevel(generation, root, roots, level);
            },
            Qt::QueuedConnection);
    }

    void Finished(const std::string& message) override
    {
        SuggestionPage* page = m_page;
        const std::uint64_t generation = m_generation;
        // The text is converted on the worker, so the posted lambda carries its own QString.
        const QString text = QString::fromStdString(message);
        QMetaObject::invokeMethod(
            page, [page, generation, text] { page->OnFinished(generation, text); }, Qt::QueuedConnection);
    }

    // Up to `limit` of the rows not shown yet, oldest first; `more` tells whether rows are left.
    std::vector<LongTailRow> Take(std::size_t limit, bool& more)
    {
        std::lock_guard lock(m_mutex);
        // With 450 rows pending and a limit of 300, more is true, 300 rows move out and 150 stay;
        // with the default SIZE_MAX limit everything is taken.
        more = m_pending.size() > limit;
        if (!more)
            return std::exchange(m_pending, {});
        std::vector<LongTailRow> rows(
            std::make_move_iterator(m_pending.begin()), std::make_move_iterator(m_pending.begin() + limit));
        m_pending.erase(m_pending.begin(), m_pending.begin() + limit);
        return rows;
    }
    void Discard()
    {
        // Rows dropped here never reach the grid; a flush already queued then takes nothing and
        // returns false.
        std::lock_guard lock(m_mutex);
        m_pending.clear();
    }

private:
    SuggestionPage* m_page;
    const std::uint64_t m_generation;
    std::mutex m_mutex;
    std::vector<LongTailRow> m_pending;
};

SuggestionPage::SuggestionPage(AppContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_miner(std::make_unique<SuggestionMiner>())
{
    BuildControls();
    // A count of 1 is the header only, so the grid starts without data rows.
    SetTableRows(1);
}

SuggestionPage::~SuggestionPage()
{
    // Per StopMining, no row of the run arrives after Stop returns, so the worker no longer feeds
    // the relay while the page's members are destroyed.
    m_miner->Stop();
}

void SuggestionPage::BuildControls()
{
    m_rootWords = new QPlainTextEdit(this);
    m_rootWords->setObjectName(QStringLiteral("编辑框2搜索下拉框选词2产品名称"));
    m_goodsTotals = new QCheckBox(QStringLiteral("宝贝数量"), this);
    m_goodsTotals->setObjectName(QStringLiteral("选择框2搜索下拉框选词2宝贝数量"));
    m_mineButton = new QPushButton(QStringLiteral("挖词"), this);
    m_mineButton->setObjectName(QStringLiteral("按钮2搜索下拉框选词2挖词"));
    m_stopButton = new QPushButton(QStringLiteral("停止"), this);
    m_stopButton->setObjectName(QStringLiteral("按钮2搜索下拉框选词2停止"));
    m_progress = new QLabel(this);
    m_progress->setObjectName(QStringLiteral("标签2搜索下拉框选词2进度"));

    m_table = new ImageGrid(this);
    m_table->setObjectName(QStringLiteral("高级表格2搜索下拉框选词2长尾词"));
    const QStringList captions = QTexts(SuggestionMiner::Captions());
    m_table->SetColumns(captions, { 60, 260, 90, 80, 80, 80 });
    m_table->setContextMenuPolicy(Qt::CustomContextMenu);

    auto* hint = new QLabel(QString::fromUtf8(kHint), this);
    hint->setWordWrap(true);
    hint->setAlignment(Qt::AlignTop | Qt::AlignLeft);

    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("产品名称(越短越好 一行一个)如:女鞋"), this));
    left->addWidget(m_rootWords, 2);
    auto* countRow = new QHBoxLayout;
    countRow->addWidget(new QLabel(QStringLiteral("可查关键词宝贝数量-->"), this));
    countRow->addWidget(m_goodsTotals);
    countRow->addStretch();
    left->addLayout(countRow);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_mineButton);
    buttons->addWidget(m_stopButton);
    left->addLayout(buttons);
    left->addWidget(m_progress);
    left->addWidget(hint, 3);

    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("搜索下拉框联想词（长尾词）："), this));
    right->addWidget(m_table);

    auto* page = new QHBoxLayout(this);
    page->addLayout(left, 0);
    page->addLayout(right, 1);
    m_rootWords->setFixedWidth(230);
    hint->setFixedWidth(230);

    connect(m_mineButton, &QPushButton::clicked, this, &SuggestionPage::StartMining);
    connect(m_stopButton, &QPushButton::clicked, this, &SuggestionPage::StopMining);
    connect(m_table, &QWidget::customContextMenuRequested, this, &SuggestionPage::ShowTableMenu);
}

void SuggestionPage::ShowTableMenu(const QPoint& position)
{
    QMenu menu(this);
    menu.addAction(QStringLiteral("复制(拖动鼠标可多选)"), this, &SuggestionPage::CopySelected);
    menu.addAction(QStringLiteral("全部复制"), this, &SuggestionPage::CopyAll);
    menu.addAction(QStringLiteral("清空"), this, &SuggestionPage::ClearTable);
    // customContextMenuRequested of a scroll area reports viewport coordinates, hence the mapping
    // from the viewport.
    menu.exec(m_table->viewport()->mapToGlobal(position));
}

int SuggestionPage::TableRows() const
{
    return m_table->RowCount() + 1;
}

int SuggestionPage::RowCounter() const
{
    return m_miner->RowCounter();
}

void SuggestionPage::StartMining()
{
    // A second click while a run is going is ignored.
    if (m_miner->Running())
        return;
    SuggestionInput input;
    input.root_words = SuggestionMiner::SplitRootWords(m_rootWords->toPlainText().toStdString());
    input.goods_totals = m_goodsTotals->isChecked();

    // A new run replaces the last results; the table grows as the words arrive.
    ClearTable();
    // Zeroed progress fields make ShowProgress keep the "挖词中…" text until the first level is
    // reported.
    m_root = m_roots = m_level = 0;
    m_progress->setText(QStringLiteral("挖词中…"));
    m_mineButton->setText(QStringLiteral("挖词中"));
    m_mineButton->setEnabled(false);
    // The new generation turns every queued call of an earlier run into a no-op. The page holds
    // the relay so Take can run on the UI side.
    m_relay = std::make_shared<Relay>(this, m_generation.Next());
    // If the miner does not accept the run, the button is given back.
    if (!m_miner->Start(std::move(input), m_relay))
        SetIdle();
}

void SuggestionPage::StopMining()
{
    // After Stop() returns no row of the run can arrive; the rows handed over so far are shown.
    m_miner->Stop();
    // With no limit, every row the relay still holds is shown before the relay is dropped.
    TakePendingRows();
    m_relay.reset();
    // Advancing the generation turns the stopped run's queued flush, level and finish calls into
    // no-ops.
    m_generation.Next();
    // The grid is cut to the last row written: a RowCounter of 120 gives SetTableRows(121), which
    // means 120 data rows.
    SetTableRows(m_miner->RowCounter() + 1);
    m_progress->setText(QStringLiteral("已停止，共挖 %1 词").arg(m_miner->RowCounter()));
    SetIdle();
}

void SuggestionPage::FlushRows(std::uint64_t generation)
{
    // Flushes of a stopped or replaced run return here without touching the grid.
    if (!m_generation.IsCurrent(generation))
        return;
    // A batch at a time, so that a fast run never holds the UI thread for long; the rest comes next.
    if (TakePendingRows(kRowsPerBatch))
        QMetaObject::invokeMethod(
            this, [this, generation] { FlushRows(generation); }, Qt::QueuedConnection);
}

bool SuggestionPage::TakePendingRows(std::size_t limit)
{
    // Without a relay (no run, or one that stopped or finished) there is nothing to show.
    if (!m_relay)
        return false;
    bool more = false;
    const std::vector<LongTailRow> rows = m_relay->Take(limit, more);
    if (rows.empty())
        return more;
    // The table grows to take the batch: no empty row is ever shown below the words.
    int lastIndex = 0;
    // Rows are placed by their 1-based number, not by arrival order. A batch reaching number 450
    // on a grid of 300 rows gives lastIndex 449 and SetTableRows(451), which means 450 data rows.
    for (const LongTailRow& row : rows)
        lastIndex = std::max(lastIndex, row.number - 1);
    if (lastIndex >= m_table->RowCount())
        SetTableRows(lastIndex + 2);
    // Repainting is held off while the batch's cells are written, then resumed once.
    m_table->setUpdatesEnabled(false);
    for (const LongTailRow& row : rows) {
        const std::vector<std::string> cells = row.Cells();
        for (int column = 0; column < static_cast<int>(cells.size()); ++column)
            m_table->SetText(row.number - 1, column, QString::fromStdString(cells[column]));
    }
    m_table->setUpdatesEnabled(true);
    m_table->scrollToBottom(); // the newest words stay in view
    ShowProgress();
    return more;
}

void SuggestionPage::OnLevel(std::uint64_t generation, int root, int roots, int level)
{
    if (!m_generation.IsCurrent(generation))
        return;
    m_root = root;
    m_roots = roots;
    m_level = level;
    ShowProgress();
}

void SuggestionPage::ShowProgress()
{
    // Before the first level is reported, the label keeps the text StartMining set. Once the relay
    // is dropped, the stop or finish text stays.
    if (!m_relay || m_level == 0)
        return;
    QString text = QStringLiteral("已挖 %1 词，第 %2/3 层").arg(m_miner->RowCounter()).arg(m_level);
    // The root counter is shown only when several root words are mined.
    if (m_roots > 1)
        text += QStringLiteral("（根词 %1/%2）").arg(m_root).arg(m_roots);
    m_progress->setText(text);
}

void SuggestionPage::OnFinished(std::uint64_t generation, const QString& message)
{
    if (!m_generation.IsCurrent(generation))
        return;
    // Rows still buffered are shown first, then the relay is dropped. The generation stays
    // current, but TakePendingRows does nothing without a relay.
    TakePendingRows();
    m_relay.reset();
    // As in StopMining, the grid is cut back to RowCounter data rows.
    SetTableRows(m_miner->RowCounter() + 1);
    m_progress->setText(QStringLiteral("挖词完成，共 %1 词").arg(m_miner->RowCounter()));
    NoticeBox(message, QGuiApplication::applicationDisplayName());
    SetIdle();
}

void SuggestionPage::SetIdle()
{
    m_mineButton->setText(QStringLiteral("挖词"));
    m_mineButton->setEnabled(true);
}

void SuggestionPage::CopySelected()
{
    m_table->CopyGridToClipboard(false);
}

void SuggestionPage::CopyAll()
{
    m_table->CopyGridToClipboard(true);
    NoticeBox(QStringLiteral("已复制好，请粘贴到Excel表格中"), QGuiApplication::applicationDisplayName());
}

void SuggestionPage::ClearTable()
{
    // Rows of a running run that are not shown yet belong to the emptied table; later ones start at 1.
    m_miner->Clear([this] {
        // When no run is active there is no relay buffer to discard.
        if (m_relay)
            m_relay->Discard();
    });
    m_table->Clear();
}

void SuggestionPage::SetTableRows(int rows)
{
    // rows counts the header, so a value of 1 or less means an empty grid.
    const int dataRows = std::max(0, rows - 1);
    const int current = m_table->RowCount();
    if (dataRows > current) {
        m_table->AppendRows(std::vector<std::vector<QString>>(dataRows - current));
    } else if (dataRows < current) {
        // Shrinking copies the text of the rows that stay, empties the grid and appends them
        // again. A grid of 500 rows cut with SetTableRows(481) keeps rows 0 to 479.
        std::vector<std::vector<QString>> kept(dataRows);
        const int columns = m_table->gridModel()->columnCount();
        for (int row = 0; row < dataRows; ++row)
            for (int column = 0; column < columns; ++column)
                kept[row].push_back(m_table->TextAt(row, column));
        m_table->Clear();
        m_table->AppendRows(kept);
    }
}

} // namespace shangque
