// The lower half of PromotionPage: the goods grid of a search plan and the keyword list of one goods item
// with its writes (bids, batch bids, adding, deleting) and rank checks.
#include "backend/PromotionPage.h"

#include "backend/FailedKeywordsWindow.h"
#include "backend/PromotedRankCheck.h"
#include "frame/AppContext.h"
#include "frame/MainWindow.h"
#include "frame/QtText.h"
#include "frame/ShellOpen.h"
#include "jobs/Delay.h"
#include "ranking/KeywordRankFinder.h"
#include "ranking/PictureLoader.h"
#include "util/Money.h"
#include "util/Text.h"
#include "widgets/ImageGrid.h"
#include "widgets/InPlaceCellEditor.h"
#include "widgets/ReportList.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace shangque {

namespace {

// Index of "主图" in the goods grid's columns (0 is "序号"). The text cell there is blanked and a
// picture is drawn in its place.
constexpr int kPictureColumn = 1;
// Shared by loading keywords with no valid goods row and by a rank check with no loaded goods
// item.
constexpr const char* kSelectGoodsMessage = "请先选中推广的商品";
constexpr const char* kDeleteAllMessage = "不能删除全部关键词：至少要留一个";
constexpr const char* kBadIntervalMessage = "请填写正确的间隔分钟数（大于0的整数）";

// What one add operation found out about its words.
struct AddOutcome {
    QStringList unchecked; // words whose check got no usable answer: named, the others still added
    std::vector<std::pair<std::string, std::string>> passed; // word, heat
    // Words the check answered, but not with a pass.
    QStringList unsuitable;
    // Words already in the loaded keyword list. They are not checked and not added again.
    QStringList promoted;
};

} // namespace

// Builds the goods grid. Both a mouse click and a change of the current index, which covers
// keyboard moves, go through `SelectGoodsRow`. That only records the row; keywords are loaded when
// the keyword tab is shown (`OnGoodsTabChanged`) or on "刷新".
QWidget* PromotionPage::BuildGoodsPage()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    m_grid = new ImageGrid(page);
    m_grid->setObjectName(QStringLiteral("高级表格2直通车管理2推广宝贝"));
    m_grid->SetColumns({ QStringLiteral("序号"), QStringLiteral("主图"), QStringLiteral("宝贝id"),
                           QStringLiteral("关键词数"), QStringLiteral("实时展现"), QStringLiteral("实时点击"),
                           QStringLiteral("实时花费"), QStringLiteral("成交金额"), QStringLiteral("ROI"),
                           QStringLiteral("点击率"), QStringLiteral("平均点击花费"), QStringLiteral("标题") },
        { 36, 64, 80, 56, 60, 60, 60, 60, 48, 56, 76, 220 });
    m_grid->SetStretchColumn(11); // "标题" takes the room that is left, so the title is not cut off
    m_grid->SetRowHeight(64);
    layout->addWidget(m_grid);
    connect(
        m_grid, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) { SelectGoodsRow(index.row()); });
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& current) {
        if (current.isValid())
            SelectGoodsRow(current.row());
    });
    return page;
}

// Builds the keyword tab: the list, the rank controls, and the side panel for batch bids and for
// adding words. Every button starts disabled until a complete keyword set arrives in
// `LoadGoodsKeywords`.
QWidget* PromotionPage::BuildKeywordPage()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);

    auto* top = new QHBoxLayout;
    m_tickAll = new QCheckBox(QStringLiteral("全选"), page);
    m_autoRank = new QCheckBox(QStringLiteral("自动刷新排名"), page);
    m_autoRank->setObjectName(QStringLiteral("选择框2直通车管理2自动刷新排名"));
    // Interval in minutes for automatic rank checks. It is only read and checked when "自动刷新排名" is
    // switched on.
    m_rankInterval = new QLineEdit(QStringLiteral("10"), page);
    m_rankInterval->setObjectName(QStringLiteral("编辑框2直通车管理2排名间隔"));
    m_rankInterval->setFixedWidth(40);
    m_goodsIdLabel = new QLabel(page);
    m_goodsIdLabel->setObjectName(QStringLiteral("标签2直通车管理2宝贝id"));
    m_goodsIdLabel->setMinimumWidth(90);
    m_rankButton = new QPushButton(QStringLiteral("查排名"), page);
    m_deleteButton = new QPushButton(QStringLiteral("删除"), page);
    m_reloadButton = new QPushButton(QStringLiteral("刷新"), page);
    m_reloadButton->setObjectName(QStringLiteral("按钮2直通车管理2刷新关键词"));
    m_submitButton = new QPushButton(QStringLiteral("提交出价"), page);
    top->addWidget(m_tickAll);
    top->addWidget(m_autoRank);
    top->addWidget(new QLabel(QStringLiteral("间隔："), page));
    top->addWidget(m_rankInterval);
    top->addWidget(new QLabel(QStringLiteral("分钟"), page));
    top->addSpacing(10);
    top->addWidget(new QLabel(QStringLiteral("宝贝id："), page));
    top->addWidget(m_goodsIdLabel);
    top->addStretch(1);
    top->addWidget(m_rankButton);
    top->addWidget(m_deleteButton);
    top->addWidget(m_reloadButton);
    top->addWidget(m_submitButton);
    layout->addLayout(top);

    auto* middle = new QHBoxLayout;
    m_keywords = new ReportList(page);
    m_keywords->setObjectName(QStringLiteral("超级列表框2直通车管理2关键词"));
    m_keywords->SetColumns({ QStringLiteral("操作"), QStringLiteral("关键词id"), QStringLiteral("关键词"),
                               QStringLiteral("热度"), QStringLiteral("质量分"), QStringLiteral("出价(元)"),
                               QStringLiteral("排名[推广位]"), QStringLiteral("查排名时间") },
        { 34, 86, 96, 44, 44, 56, 84, 125 });
    // The checkboxes mark the rows that batch bids, deletes and rank checks act on.
    m_keywords->SetCheckable(true);
    m_keywords->listModel()->SetChecksFollowRows(true);
    m_keywords->SetSortRule(SortKind::Number, false);
    m_keywords->SetSortRule(SortKind::Text, true, true, kWord);
    m_keywords->SetSortRule(SortKind::DateTime, false, true, kRankTime);
    m_cellEditor = new InPlaceCellEditor(m_keywords, this);
    // Only the bid column can be edited. `TypedBids` reads edited bids from that column.
    m_cellEditor->SetEditableColumns({ kBid }); // ids and words come from the loaded rows only
    middle->addWidget(m_keywords, 1);

    auto* side = new QGridLayout;
    m_batchBid = new QLineEdit(page);
    m_batchBid->setObjectName(QStringLiteral("编辑框2直通车管理2批量改价"));
    m_batchBid->setMinimumWidth(64);
    m_batchButton = new QPushButton(QStringLiteral("批量提交"), page);
    m_addWords = new QPlainTextEdit(page);
    m_addWords->setObjectName(QStringLiteral("编辑框2直通车管理2批量添加词"));
    m_addBid = new QLineEdit(page);
    m_addBid->setObjectName(QStringLiteral("编辑框2直通车管理2添加出价"));
    m_addBid->setMinimumWidth(64);
    m_addButton = new QPushButton(QStringLiteral("添加"), page);
    side->addWidget(new QLabel(QStringLiteral("批量改价："), page), 0, 0);
    side->addWidget(m_batchBid, 0, 1);
    side->addWidget(new QLabel(QStringLiteral("元"), page), 0, 2);
    side->addWidget(m_batchButton, 0, 3);
    side->addWidget(new QLabel(QStringLiteral("批量添加词：(一行一个)"), page), 1, 0, 1, 4);
    side->addWidget(m_addWords, 2, 0, 1, 4);
    side->addWidget(new QLabel(QStringLiteral("出价："), page), 3, 0);
    side->addWidget(m_addBid, 3, 1);
    side->addWidget(new QLabel(QStringLiteral("元"), page), 3, 2);
    side->addWidget(m_addButton, 3, 3);
    auto* tip = new QLabel(QStringLiteral("提示：支持单个词改价！！"), page);
    tip->setStyleSheet(QStringLiteral("color: #c00000"));
    side->addWidget(tip, 4, 0, 1, 4);
    auto* sideHost = new QWidget(page);
    sideHost->setLayout(side);
    sideHost->setFixedWidth(205);
    middle->addWidget(sideHost);
    layout->addLayout(middle, 1);

    for (const char* text :
        { "技巧：单击表头可自动排序,建议自动刷新不要小于5分钟,右键更多功能,单个词出价请双击出价位置后“提交出价”。",
            "提示：1.单个修改出价，请双击出价的地方，或者修改类目出价后，需点“提交出价”2.查排名 "
            "车位如果显示[0]表示不在车位，"
            "为自然搜索排名3.修改出价后，需等几秒钟排名才会更新，因系统有一定的延迟" }) {
        auto* label = new QLabel(QString::fromUtf8(text), page);
        label->setWordWrap(true);
        layout->addWidget(label);
    }

    // No keyword set is loaded yet, so nothing can be written or checked.
    SetKeywordButtons(false);
    // Ticks or unticks every row currently in the list. Rows added later are not affected.
    connect(m_tickAll, &QCheckBox::toggled, this, [this](bool on) {
        for (int row = 0; row < m_keywords->RowCount(); ++row)
            m_keywords->SetChecked(row, on);
    });
    connect(m_autoRank, &QCheckBox::toggled, this, &PromotionPage::OnAutoRankToggled);
    connect(m_rankButton, &QPushButton::clicked, this, &PromotionPage::CheckRanksOnce);
    connect(m_deleteButton, &QPushButton::clicked, this, &PromotionPage::DeleteKeywords);
    connect(m_reloadButton, &QPushButton::clicked, this, &PromotionPage::LoadGoodsKeywords);
    connect(m_submitButton, &QPushButton::clicked, this, &PromotionPage::SubmitKeywordBids);
    connect(m_batchButton, &QPushButton::clicked, this, &PromotionPage::BatchBid);
    connect(m_addButton, &QPushButton::clicked, this, &PromotionPage::AddKeywords);
    BuildKeywordMenu();
    return page;
}

void PromotionPage::BuildKeywordMenu()
{
    // Reads the word of the current row, or an empty string when there is no current row. In that
    // case the copy and search actions do nothing.
    auto word = [this]() {
        const int row = m_keywords->CurrentRow();
        return row < 0 ? QString() : m_keywords->Cell(row, kWord);
    };
    connect(m_keywords->AddAction(QStringLiteral("复制词")), &QAction::triggered, this, [word] {
        if (const QString text = word(); !text.isEmpty())
            QApplication::clipboard()->setText(text);
    });
    connect(m_keywords->AddAction(QStringLiteral("打开搜索")), &QAction::triggered, this, [word] {
        if (const QString text = word(); !text.isEmpty())
            OpenInShell(Q(KeywordRankFinder::MobileSearchUrl(text.toStdString())));
    });
    // Uses the goods id of the loaded keyword set, not the grid selection, so it opens the goods
    // item whose words are shown.
    connect(m_keywords->AddAction(QStringLiteral("打开宝贝")), &QAction::triggered, this, [this] {
        const std::string goodsId = keywordState().origin.goods_id;
        if (!goodsId.empty())
            OpenInShell(Q(KeywordRankFinder::GoodsPageUrl(goodsId)));
    });
    m_keywords->AddExportAction();
}

// ---- goods ----------------------------------------------------------------------------------------

void PromotionPage::LoadPlanGoods()
{
    // Loads the goods of the selected search plan in the background and fills the grid with one
    // row per item. Pictures arrive later, one by one, into the picture column. Returns at once
    // when no plan is selected.
    const QString planId = SelectedPlanId(false);
    if (planId.isEmpty())
        return;
    if (planId != m_goodsPlanId) { // another plan: its goods replace the grid; a reload keeps it until then
        // Pending picture loads are cancelled before the rows go, so a late picture cannot be
        // drawn into a row of the new plan.
        m_pictures->CancelAll();
        m_goodsRows.clear();
        m_grid->Clear();
        m_goodsPlanId = planId;
        m_goodsPlanName = m_searchPlans->currentItem() ? m_searchPlans->currentItem()->text() : QString();
    }
    RunJob(
        m_goodsJob,
        [session = m_session, id = planId.toStdString()](
            std::stop_token stop) { return PromotedGoods(*session).LoadPlanGoods(id, stop); },
        [this](PlanGoodsResult result) {
            // Cleared again on every answer, including a reload of the same plan, where the old
            // rows stayed visible until now.
            m_pictures->CancelAll();
            m_grid->Clear();
            m_goodsRows.clear();
            if (!result.ok || result.rows.empty()) { // a failure, or "该计划暂无推广宝贝"
                ShowMessage(Q(result.message));
                return;
            }
            // `SelectGoodsRow` numbers refer to this vector. Row n of the grid is
            // `m_goodsRows[n]`, stored as n + 1.
            m_goodsRows = result.rows;
            std::vector<std::vector<QString>> cells;
            int number = 0;
            for (const PlanGoodsRow& row : result.rows) {
                std::vector<QString> line;
                // `++number` gives each row its shown number, counting from 1.
                for (const std::string& cell : row.Cells(++number))
                    line.push_back(Q(cell));
                line[kPictureColumn].clear(); // the picture follows
                cells.push_back(std::move(line));
            }
            // The grid was just cleared, so `first` is 0 and grid rows line up with `result.rows`.
            const int first = m_grid->RowCount();
            m_grid->AppendRows(cells);
            for (std::size_t i = 0; i < result.rows.size(); ++i) {
                const int row = first + static_cast<int>(i);
                // Each load captures its grid row. Because of the `CancelAll` calls above, a
                // picture can only land in the row it was started for.
                m_pictures->Load(Q(result.rows[i].picture),
                    [this, row](const QPixmap& picture) { m_grid->SetPicture(row, kPictureColumn, picture); });
            }
        });
}

// Stores the selection 1-based, so 0 keeps meaning "nothing selected". For example, grid row 0
// becomes 1. A negative row only shows a message and keeps the earlier choice.
void PromotionPage::SelectGoodsRow(int row)
{
    if (row < 0) {
        ShowMessage(QStringLiteral("选中失败，请再点一次"));
        return;
    }
    m_selectedGoodsRow = row + 1;
}

void PromotionPage::OnGoodsTabChanged(int index)
{
    // On tab 1, keywords are reloaded only when the selected goods row differs from the loaded
    // one, so switching tabs back and forth keeps the list, its edits and its ticks.
    if (index == 1 && m_selectedGoodsRow != m_loadedGoodsRow)
        LoadGoodsKeywords();
}

// ---- keyword list ---------------------------------------------------------------------------------

const KeywordListState& PromotionPage::keywordState() const
{
    // With no set loaded, callers get a default state whose origin has an empty goods id.
    // `StartRankCheck` and the "打开宝贝" action treat that as "nothing loaded".
    static const KeywordListState none;
    return m_keywordSet ? m_keywordSet->state() : none;
}

void PromotionPage::StopKeywordWork()
{
    // Stops a keyword load and a rank check together. The rank button comes back only if a
    // complete set is still loaded.
    m_keywordsJob.Stop();
    m_rankJob.Stop();
    m_autoRank->setEnabled(true);
    m_rankButton->setEnabled(m_keywordSet && m_keywordSet->Complete());
}

void PromotionPage::SetKeywordButtons(bool enabled)
{
    // The six keyword buttons are always disabled during a write, whatever `enabled` says.
    for (QPushButton* button :
        { m_submitButton, m_deleteButton, m_rankButton, m_reloadButton, m_addButton, m_batchButton })
        button->setEnabled(enabled && !m_writing);
}

void PromotionPage::LoadGoodsKeywords()
{
    // Clears everything tied to the previous list before loading the selected goods row's keywords
    // in the background. A failed or partial load enables only "刷新".
    StopKeywordWork();
    m_cellEditor->Cancel();
    SetKeywordButtons(false);
    m_keywords->Clear();
    m_tickAll->setChecked(false);
    m_keywordSet.reset(); // from here on no write can be prepared from the list shown before
    const int row = m_selectedGoodsRow;
    // `m_selectedGoodsRow` is 1-based, so 0 means no selection, and a value above the size points
    // past a goods list that has since been replaced.
    if (row <= 0 || row > static_cast<int>(m_goodsRows.size())) {
        m_loadedGoodsRow = 0;
        m_reloadButton->setEnabled(!m_writing);
        ShowMessage(QString::fromUtf8(kSelectGoodsMessage));
        return;
    }
    // A copy, because `LoadPlanGoods` may replace `m_goodsRows` while the job runs.
    const PlanGoodsRow goods = m_goodsRows[static_cast<std::size_t>(row - 1)];
    KeywordSetOrigin origin = KeywordSetOrigin::Of(m_goodsPlanId.toStdString(), goods);
    origin.plan_name = m_goodsPlanName.toStdString();
    m_loadedGoodsRow = row;
    m_goodsIdLabel->setText(Q(goods.goods_id));
    RunJob(
        m_keywordsJob,
        [session = m_session, origin, title = goods.title](
            std::stop_token stop) { return PromotedGoods(*session).LoadGoodsKeywords(origin, title, stop); },
        [this](GoodsKeywordsResult result) {
            // Only a complete load fills the list and enables the buttons.
            const bool complete = result.state.load == KeywordListState::Load::Complete;
            const QString message = Q(result.message);
            // Copied before `result` is moved into the new `KeywordSet`.
            const std::vector<PromotedKeyword> rows = result.rows;
            m_keywordSet = std::make_shared<const KeywordSet>(std::move(result));
            // The incomplete set is still stored, so `Complete()` checks in adding and rank checks
            // turn it away.
            if (!complete) {
                m_reloadButton->setEnabled(!m_writing);
                ShowMessage(message);
                return;
            }
            FillKeywords(rows);
            SetKeywordButtons(true);
        });
}

void PromotionPage::FillKeywords(const std::vector<PromotedKeyword>& rows)
{
    // Any open cell edit is dropped before the rows it belongs to are removed.
    m_cellEditor->Cancel();
    m_keywords->Clear();
    std::vector<std::vector<QString>> lines;
    for (const PromotedKeyword& row : rows) {
        // The first cell is the "操作" column, which holds only the checkbox. The word's own cells
        // follow from `Cells()`.
        std::vector<QString> line { QString() };
        for (const std::string& cell : row.Cells())
            line.push_back(Q(cell));
        lines.push_back(std::move(line));
    }
    m_keywords->AppendRows(lines);
}

// Returns one (keyword id, bid) pair per row, in list order. Ticked rows take `batch` when it is
// non-empty. For example, rows A at "0.50" and B at "0.80", with B ticked and batch "1.2", give
// (A, "0.50") and (B, "1.2"). With an empty batch, every row keeps its cell.
std::vector<std::pair<std::string, std::string>> PromotionPage::TypedBids(const QString& batch) const
{
    m_cellEditor->Commit(); // a cell being edited counts with what it holds
    // Without a batch, ticks are ignored, so a plain submit sends each row's own bid.
    const QList<int> ticked = batch.isEmpty() ? QList<int>() : m_keywords->CheckedRows();
    std::vector<std::pair<std::string, std::string>> bids;
    for (int row = 0; row < m_keywords->RowCount(); ++row)
        bids.emplace_back(m_keywords->Cell(row, kKeywordId).toStdString(),
            (ticked.contains(row) ? batch : m_keywords->Cell(row, kBid)).trimmed().toStdString());
    return bids;
}

QStringList PromotionPage::TickedWords() const
{
    QStringList words;
    for (int row : m_keywords->CheckedRows())
        words << m_keywords->Cell(row, kWord);
    return words;
}

// Locks the page during a write. With `writing` true, the call below leaves every keyword button
// disabled because of `m_writing`.
void PromotionPage::SetWriting(bool writing)
{
    m_writing = writing;
    // nothing that would change a write's target can be used while it runs
    for (QWidget* control : std::initializer_list<QWidget*> {
             m_keywords, m_planTabs, m_searchPlans, m_scenePlans, m_grid, m_goodsTabs, m_limitButton, m_readButton })
        control->setEnabled(!writing);
    SetKeywordButtons(m_keywordSet && m_keywordSet->Complete());
    // "刷新" needs a loaded goods row, whether or not that load was complete.
    m_reloadButton->setEnabled(!writing && m_loadedGoodsRow > 0);
}

// Asks the questions for `bids`, then sends them for `set`. `afterDone` gets `sent` false when
// nothing went out (an error in `bids`, a refused question, a write already running, or a replaced
// list), and otherwise gets the platform's result in `ok`.
void PromotionPage::SendBids(
    const PreparedBids& bids, std::shared_ptr<const KeywordSet> set, std::function<void(bool sent, bool ok)> afterDone)
{
    // Calls `afterDone` with (false, false), so callers that show result windows or reload still
    // run when nothing is sent.
    auto notSent = [afterDone] {
        if (afterDone)
            afterDone(false, false);
    };
    if (!bids.ok) {
        ShowMessage(Q(bids.message));
        notSent();
        return;
    }
    // Runs only after every question is confirmed, so the page may have changed since the bids
    // were prepared. Both checks below are made at that time.
    auto send = [this, bids, set, afterDone, notSent]() {
        if (m_writing)
            return notSent();
        if (m_keywordSet != set) { // the list now belongs to another goods item, or was reloaded
            ShowMessage(QStringLiteral("关键词列表已切换，未提交（宝贝%1）").arg(Q(set->origin().goods_id)));
            return notSent();
        }
        // Set before the job starts, so a second click cannot start another write.
        SetWriting(true);
        RunJob(
            m_writeJob,
            [session = m_session, bids](
                std::stop_token stop) { return PromotedGoods(*session).SubmitKeywordBids(bids, stop); },
            [this, planId = Q(bids.submit.plan_id), afterDone](BidsResult result) {
                SetWriting(false);
                ShowMessage(Q(result.message));
                // A successful write reloads the plan's goods grid, but only if that plan is still
                // selected, so a grid already showing another plan is not replaced.
                if (result.ok && planId == SelectedPlanId(false))
                    LoadPlanGoods();
                if (afterDone)
                    afterDone(true, result.ok);
            });
    };
    // Order of questions: the page-limit question first when `confirm_page` is set, then the
    // unusual-bid question when there is one, then the list of changes.
    QStringList questions;
    if (bids.confirm_page)
        questions << QString::fromUtf8(PromotedGoods::kPageLimitQuestion);
    if (const std::string unusual = bids.UnusualQuestion(); !unusual.empty())
        questions << Q(unusual);
    questions
        << QStringLiteral("宝贝%1将提交以下修改：\n%2\n确定提交？").arg(Q(bids.origin.goods_id), Q(bids.ChangeList()));
    // A cancelled question sends nothing; the words an add found unsuitable are still shown then.
    AskAll(questions, send, notSent);
}

// Submits the bid of every row as shown, including a cell still being edited, with nothing removed
// or added.
void PromotionPage::SubmitKeywordBids()
{
    if (m_writing)
        return;
    if (!m_keywordSet) {
        ShowMessage(QString::fromUtf8(PromotedGoods::kKeywordsFailedMessage));
        return;
    }
    // `Prepare` is given every row, so edited and unedited bids go out together.
    SendBids(m_keywordSet->Prepare(TypedBids(), {}, {}), m_keywordSet, {});
}

void PromotionPage::BatchBid()
{
    if (m_writing || !m_keywordSet)
        return;
    const QString text = m_batchBid->text().trimmed();
    if (text.isEmpty()) {
        ShowMessage(QStringLiteral("请填写价格"));
        return;
    }
    if (m_keywords->CheckedRows().isEmpty()) {
        ShowMessage(QStringLiteral("请勾选要改价的词"));
        return;
    }
    // The text must parse as a decimal amount. Only the check is used here; `TypedBids` passes the
    // trimmed text on.
    if (!ParseDecimalUnits(text.toStdString(), kThousandths)) {
        ShowMessage(QString::fromUtf8(PromotedGoods::kBadBidPrefix) + text);
        return;
    }
    const std::shared_ptr<const KeywordSet> set = m_keywordSet;
    // the ticked rows take the price; every row goes out, the others with their current bids
    const PreparedBids bids = set->Prepare(TypedBids(text), {}, {});
    // The set is captured now, so if the list is reloaded before the answer, `SendBids` refuses to
    // submit.
    Ask(QStringLiteral("请再次确认，勾选的将修改成同一个出价？"), [this, bids, set] { SendBids(bids, set, {}); });
}

// Checks each new word for the loaded goods item in the background, then submits the words that
// passed with the given bid, together with every existing row's current bid. Results are shown as
// a message for unchecked words, and as a window for unsuitable words and words already listed.
void PromotionPage::AddKeywords()
{
    if (m_writing)
        return;
    const QString bidText = m_addBid->text().trimmed();
    if (m_addWords->toPlainText().trimmed().isEmpty() || bidText.isEmpty()) {
        ShowMessage(QStringLiteral("请填写关键词和出价"));
        return;
    }
    const auto bid = ParseDecimalUnits(bidText.toStdString(), kThousandths);
    if (!bid) {
        ShowMessage(QString::fromUtf8(PromotedGoods::kBadBidPrefix) + bidText);
        return;
    }
    // Words are checked against this set's goods id and compared with this set's rows, so a
    // complete list is required.
    if (!m_keywordSet || !m_keywordSet->Complete()) {
        ShowMessage(QString::fromUtf8(PromotedGoods::kKeywordsFailedMessage));
        return;
    }
    // the words box: one word a line, duplicates and blank lines removed, first occurrence kept
    QString box = m_addWords->toPlainText();
    // Makes every line end in "\r\n", whatever it ended in before, so `DedupeJoined` and
    // `SplitText` split on one separator. For example, lines "a", "b", "a" and a blank line become
    // "a" and "b".
    box.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    const std::string cleaned = RemoveBlankLines(DedupeJoined(box.toStdString(), "\r\n"));
    m_addWords->setPlainText(Q(cleaned).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    // The box shows the cleaned list with plain line breaks, while `cleaned` keeps "\r\n" for the
    // split.
    std::vector<std::string> words = SplitText(cleaned, "\r\n");
    std::vector<std::string> listed;
    // The words already in the list. The worker has only this copy, so it does not touch the set
    // from its thread.
    for (const PromotedKeyword& row : m_keywordSet->rows())
        listed.push_back(row.word);

    // The add belongs to the set loaded now: its words are checked for that goods item and submitted to it
    // only while that set is still the page's.
    const std::shared_ptr<const KeywordSet> set = m_keywordSet;
    // Locks the page for the whole check. A reload or another write cannot start until the answer
    // below arrives.
    SetWriting(true);
    RunJob(
        m_writeJob,
        [session = m_session, goodsId = set->origin().goods_id, words, listed](std::stop_token stop) {
            AddOutcome outcome;
            PromotedGoods engine(*session);
            for (const std::string& word : words) {
                if (word.empty())
                    continue;
                // Already listed: counted as promoted and not sent for checking.
                if (std::find(listed.begin(), listed.end(), word) != listed.end()) {
                    outcome.promoted << Q(word);
                    continue;
                }
                const KeywordCheck check = engine.CheckKeyword(goodsId, word, stop);
                // A stop returns what was found so far. The answer handler then adds only those
                // words.
                if (stop.stop_requested())
                    return outcome;
                if (check.status == KeywordCheck::Status::Failed) {
                    outcome.unchecked << Q(word);
                    continue;
                }
                if (check.status == KeywordCheck::Status::Pass)
                    outcome.passed.emplace_back(word, check.heat);
                else
                    outcome.unsuitable << Q(word);
                // The pause comes only after an answered check. Skipped and failed words go
                // straight on to the next word.
                if (!Delay(std::chrono::milliseconds(100), stop))
                    return outcome;
            }
            return outcome;
        },
        [this, set, bidText = FormatDecimalUnits(*bid, kThousandths)](AddOutcome outcome) {
            // Unlocked before `SendBids`, whose `send` step returns early while `m_writing` is
            // set.
            SetWriting(false);
            if (!outcome.unchecked.isEmpty()) // not added; the words that passed still are
                ShowMessage(QString::fromUtf8(PromotedGoods::kAddFailedMessage) + QStringLiteral("：")
                    + outcome.unchecked.join(QStringLiteral("、")));
            auto showFailed = [this, unsuitable = outcome.unsuitable, promoted = outcome.promoted](const char* note) {
                if (unsuitable.isEmpty() && promoted.isEmpty())
                    return;
                auto* failed = new FailedKeywordsWindow(unsuitable, promoted, QString::fromUtf8(note), window());
                failed->show();
            };
            // Nothing to submit, so only the unsuitable and already-listed words are reported.
            if (outcome.passed.empty()) {
                showFailed(FailedKeywordsWindow::kNothingPassedNote);
                return;
            }
            std::vector<std::pair<std::string, std::string>> added;
            for (const auto& [word, heat] : outcome.passed)
                added.emplace_back(word, bidText);
            // Every passed word gets the same normalised bid, and the heat is not sent. Typed bids
            // are read only while the set is still the page's; otherwise `SendBids` turns the
            // submit away anyway.
            const PreparedBids bids
                = set->Prepare(m_keywordSet == set ? TypedBids() : decltype(TypedBids()) {}, {}, added);
            // The result window's note says whether the words went out. A successful submit
            // reloads the list so the new words show with their ids.
            SendBids(bids, set, [this, showFailed](bool sent, bool ok) {
                showFailed(sent && ok ? FailedKeywordsWindow::kSubmittedNote : FailedKeywordsWindow::kNotSubmittedNote);
                if (ok) // the new words get their ids
                    LoadGoodsKeywords();
            });
        });
}

// Removes the ticked words by keyword id. The remaining rows go out with their current bids in the
// same submit.
void PromotionPage::DeleteKeywords()
{
    if (m_writing || !m_keywordSet)
        return;
    const QList<int> ticked = m_keywords->CheckedRows();
    if (ticked.isEmpty()) {
        ShowMessage(QStringLiteral("请勾选要删除的词"));
        return;
    }
    if (ticked.size() >= m_keywords->RowCount()) { // a submit would wipe the goods item's keywords
        ShowMessage(QString::fromUtf8(kDeleteAllMessage));
        return;
    }
    std::vector<std::string> removed;
    // Ids are taken from the ticked rows as they are now, not from the order in which they were
    // loaded, so sorting does not matter.
    for (int row : ticked)
        removed.push_back(m_keywords->Cell(row, kKeywordId).toStdString());
    const std::shared_ptr<const KeywordSet> set = m_keywordSet;
    const PreparedBids bids = set->Prepare(TypedBids(), removed, {});
    // The list is reloaded after any sent delete, because a failed submit may still have changed
    // the platform's list.
    Ask(QStringLiteral("确定删除选中的吗？"), [this, bids, set] {
        SendBids(bids, set, [this](bool sent, bool) {
            if (sent) // the list as the platform holds it now, after a success or a failure
                LoadGoodsKeywords();
        });
    });
}

// ---- rank checks ----------------------------------------------------------------------------------

void PromotionPage::CheckRanksOnce()
{
    // The keyword finder gate is shared with other keyword lookups. While it is busy, a manual
    // check is refused with a message rather than started.
    if (m_context.keywordFinderGate->keywordLookupBusy.IsBusy()) {
        ShowMessage(QString::fromUtf8(PromotedRankCheck::kPageBusyMessage));
        return;
    }
    StartRankCheck(false);
}

// Looks up the rank of each ticked word of the loaded goods item in the background, writing each
// answer into the list as it comes. `silent` is used by the automatic timer and suppresses every
// message.
void PromotionPage::StartRankCheck(bool silent)
{
    const QStringList ticked = TickedWords();
    if (ticked.isEmpty()) {
        if (!silent)
            ShowMessage(QString::fromUtf8(PromotedRankCheck::kNoWordsMessage));
        return;
    }
    // An empty id means no keyword set is loaded.
    const std::string goodsId = keywordState().origin.goods_id;
    if (goodsId.empty()) {
        if (!silent)
            ShowMessage(QString::fromUtf8(kSelectGoodsMessage));
        return;
    }
    std::vector<std::string> words;
    for (const QString& word : ticked)
        words.push_back(word.toStdString());
    m_autoRank->setEnabled(m_autoRank->isChecked()); // a running timer can still be switched off
    m_rankButton->setEnabled(false);
    // Kept in members because the completion handler runs later on the GUI thread and reads them
    // there.
    m_rankSilent = silent;
    m_rankFailures = 0;
    // Every callback below compares its generation with the current one, so answers from a check
    // that was stopped or restarted are dropped once they reach the GUI thread.
    m_rankJob.Start(
        [this, goodsId, words, gate = m_context.keywordFinderGate](std::stop_token stop, std::uint64_t generation) {
            const bool finished = PromotedRankCheck::Run(
                *m_finder, *gate, goodsId, words, stop, [this, generation](const PromotedRankCheck::Answer& answer) {
                    QMetaObject::invokeMethod(
                        this,
                        [this, generation, word = Q(answer.word), slot = Q(answer.slot_text), time = Q(answer.time),
                            failed = answer.failed] {
                            // A stopped or newer check makes this answer stale, and it is neither
                            // counted nor shown.
                            if (!m_rankJob.IsCurrent(generation))
                                return;
                            m_rankFailures += failed ? 1 : 0;
                            OnRankAnswer(word, slot, time);
                        },
                        Qt::QueuedConnection);
                });
            // A check that did not finish posts no completion, and `StopKeywordWork` restores the
            // controls instead.
            if (!finished)
                return;
            QMetaObject::invokeMethod(
                this,
                [this, generation] {
                    // Restores the rank controls. The rank button also stays off during a write or
                    // with no complete set.
                    if (!m_rankJob.IsCurrent(generation))
                        return;
                    m_autoRank->setEnabled(true);
                    m_rankButton->setEnabled(m_keywordSet && m_keywordSet->Complete() && !m_writing);
                    if (!m_rankSilent)
                        ShowMessage(m_rankFailures ? QStringLiteral("查排名完成，%1个词查询失败").arg(m_rankFailures)
                                                   : QString::fromUtf8(PromotedRankCheck::kDoneMessage));
                },
                Qt::QueuedConnection);
        });
}

// Writes an answer into every row with that word. Rows removed since the check started simply get
// nothing.
void PromotionPage::OnRankAnswer(const QString& word, const QString& slot, const QString& time)
{
    // matched by word: the list may have been sorted since the check began
    for (int row = 0; row < m_keywords->RowCount(); ++row) {
        if (m_keywords->Cell(row, kWord) == word) {
            m_keywords->SetCell(row, kRank, slot);
            m_keywords->SetCell(row, kRankTime, time);
        }
    }
}

// Switching off stops the timer. Switching on validates the interval and starts the timer, then
// runs a silent check at once unless a check is already running.
void PromotionPage::OnAutoRankToggled(bool on)
{
    if (!on) {
        m_rankTimer->stop();
        return;
    }
    bool ok = false;
    const int minutes = m_rankInterval->text().trimmed().toInt(&ok);
    // Accepts 1 to 1440 minutes. For example, "10" gives 10 × 60000 = 600000 ms. The upper limit
    // keeps `minutes * 60000` far below the `int` range.
    if (!ok || minutes <= 0 || minutes > 24 * 60) {
        ShowMessage(QString::fromUtf8(kBadIntervalMessage));
        // Unticking emits `toggled(false)` again, which stops the timer.
        m_autoRank->setChecked(false);
        return;
    }
    m_rankTimer->start(minutes * 60000);
    if (!m_rankJob.Running())
        StartRankCheck(true);
}

} // namespace shangque
