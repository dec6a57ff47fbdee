/*
 * Builds the order-management page and runs each fetch of pending orders on a Job worker. The
 * worker calls a Relay, which turns every report into a call posted for the page. Flush applies a
 * batch only while the relay belongs to the current run. The fetch button's enabled state serves
 * as the page's running flag: it is off from FetchPendingOrders until Finished or StopFetch. The
 * login state is mirrored into a shared atomic, so the worker can read it without touching
 * widgets.
 */
#include "backend/OrderPage.h"

#include "backend/PendingOrders.h"
#include "frame/AppContext.h"
#include "frame/LoginLabels.h"
#include "frame/NoticeBox.h"
#include "frame/QtText.h"
#include "frame/ShellOpen.h"
#include "frame/PageRelay.h"
#include "web/LoginStrip.h"
#include "widgets/ReportList.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace shangque {

namespace {

// The list's columns: the tick column, then the row's cells.
constexpr int kCellOffset = 1;

} // namespace

// Carries one fetch's events from its worker to the page in batches.
class OrderPage::Relay : public PendingOrdersSink, public PageRelay<OrderPage> {
public:
    // The flush callback passes this relay, so the page can tell its batches apart from those of
    // an earlier run.
    explicit Relay(OrderPage* page)
        : PageRelay(page, [page, this] { page->Flush(this); })
    {
    }
    void ListCleared() override { Post([](OrderPage* page) { page->m_list->Clear(); }); }
    void RowAdded(const PendingOrderRow& row) override
    {
        // An empty first cell fills the tick column, so the order's own cells start at
        // kCellOffset.
        std::vector<QString> cells { QString() };
        for (const std::string& cell : row.Cells())
            cells.push_back(Q(cell));
        Post([cells = std::move(cells)](OrderPage* page) { page->m_list->AppendRow(cells); });
    }
    void Message(const std::string& text) override
    {
        Post([text = Q(text)](OrderPage* page) { page->ShowMessage(text); });
    }
    void Finished(const PendingOrdersSummary& summary) override
    {
        // Only a completed run ticks every row; in every case the receiver column is fitted and
        // both buttons go back to their idle states.
        Post([completed = summary.completed](OrderPage* page) {
            if (completed)
                page->SelectAll(true);
            page->FitReceiverColumn();
            page->m_fetchButton->setEnabled(true);
            page->m_stopButton->setEnabled(false);
        });
    }
};

OrderPage::OrderPage(AppContext& context, QWidget* parent)
    : QWidget(parent),
      m_context(context),
      m_loginStrip(new LoginStrip(context, QStringLiteral("透明标签登录状态"), QStringLiteral("按钮4登录拼多多"),
                                  QStringLiteral("0.登录拼多多"), this))
{
    m_fetchButton = new QPushButton(QStringLiteral("获取订单"), this);
    m_fetchButton->setObjectName(QStringLiteral("按钮5获取订单"));
    m_stopButton = new QPushButton(QStringLiteral("停止"), this);
    m_stopButton->setObjectName(QStringLiteral("按钮2订单管理2停止"));
    m_stopButton->setEnabled(false);
    m_selectAll = new QCheckBox(QStringLiteral("全选"), this);
    m_selectAll->setObjectName(QStringLiteral("选择框2订单管理2全选"));

    m_list = new ReportList(this);
    m_list->setObjectName(QStringLiteral("超级列表框2订单管理"));
    // The first width, 36, belongs to the tick column; the 394 matches the floor that
    // FitReceiverColumn keeps.
    const QStringList captions = QStringList { QStringLiteral("勾选") } + QTexts(PendingOrderRow::Captions());
    // Narrow enough that "收货信息" starts within the default window; it is widened to its texts after a run.
    m_list->SetColumns(captions, { 36, 40, 126, 76, 40, 152, 48, 96, 394, 140, 60 });
    m_list->SetCheckable(true);

    // Copy actions name list columns, so kCellOffset is added to each row-cell index.
    m_list->AddCopyAction(QStringLiteral("复制订单编号"), kCellOffset + PendingOrderRow::kOrderSnColumn);
    m_list->AddCopyAction(QStringLiteral("复制地址"), kCellOffset + PendingOrderRow::kReceiverColumn);
    m_list->AddCopyAction(QStringLiteral("复制id"), kCellOffset + PendingOrderRow::kGoodsIdColumn);
    connect(m_list->AddAction(QStringLiteral("打开连接")), &QAction::triggered, this, [this] {
        // Uses the current row; with no current row, or an empty id, nothing opens.
        const QString id = CurrentCell(kCellOffset + PendingOrderRow::kGoodsIdColumn);
        if (!id.isEmpty())
            OpenInShell(Q(PendingOrders::GoodsPageUrl(id.toStdString())));
    });
    m_list->AddExportAction();
    connect(m_list->AddAction(QStringLiteral("清空")), &QAction::triggered, m_list, &ReportList::Clear);

    auto* top = new QHBoxLayout;
    top->addWidget(m_loginStrip);
    top->addWidget(m_fetchButton);
    top->addWidget(m_stopButton);
    top->addWidget(m_selectAll);
    top->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_list, 1);

    connect(m_fetchButton, &QPushButton::clicked, this, &OrderPage::FetchPendingOrders);
    connect(m_stopButton, &QPushButton::clicked, this, &OrderPage::StopFetch);
    // Connected to clicked, not toggled, so the setChecked inside SelectAll does not call it
    // again.
    connect(m_selectAll, &QCheckBox::clicked, this, &OrderPage::SelectAll);
    // The worker asks before every list page whether the page still counts as logged in.
    LoginLabels& login = LoginLabels::Of(m_context);
    // Set now and again on every label change. The worker's logged_in callback only loads this
    // flag.
    m_loggedIn->store(m_loginStrip->LoggedIn());
    connect(&login, &LoginLabels::labelsChanged, this,
            [this](const QString&) { m_loggedIn->store(m_loginStrip->LoggedIn()); });
}

OrderPage::~OrderPage()
{
    // Stop and then Join: the worker holds the relay, which points at this page, so the worker
    // must end before the page is destroyed.
    m_job.Stop();
    m_job.Join();
}

bool OrderPage::IsFetching() const { return !m_fetchButton->isEnabled(); }

void OrderPage::ShowMessage(const QString& text)
{
    if (m_messageSink)
        m_messageSink(text);
    else
        NoticeBox(text);
}

QString OrderPage::CurrentCell(int column) const
{
    const int row = m_list->CurrentRow();
    return row < 0 ? QString() : m_list->Cell(row, column);
}

void OrderPage::SelectAll(bool checked)
{
    // Sets the box as well, so a call from Finished leaves the box matching the rows.
    m_selectAll->setChecked(checked);
    for (int row = 0; row < m_list->RowCount(); ++row)
        m_list->SetChecked(row, checked);
}

void OrderPage::FetchPendingOrders()
{
    if (!m_fetchButton->isEnabled())
        return; // a fetch runs
    // Read afresh from the strip here instead of relying on the last label change.
    m_loggedIn->store(m_loginStrip->LoggedIn());
    if (!m_loggedIn->load()) {
        ShowMessage(Q(PendingOrders::kNotLoggedInMessage));
        return;
    }
    m_fetchButton->setEnabled(false);
    m_stopButton->setEnabled(true);
    // Unticked at the start of a run; a run that completes ticks it again through SelectAll.
    m_selectAll->setChecked(false);
    std::shared_ptr<PlatformSession> session = m_context.session;
    std::shared_ptr<std::atomic<bool>> loggedIn = m_loggedIn;
    // Each run gets its own relay, and replacing m_relay makes batches from any earlier relay no
    // longer current for Flush.
    auto relay = std::make_shared<Relay>(this);
    m_relay = relay;
    // Events are applied by queued calls, so none runs before the generation is set below.
    relay->generation = m_job.Start([session, loggedIn, relay](std::stop_token stop, std::uint64_t) {
        PendingOrders orders(*session);
        PendingOrdersInput input;
        input.logged_in = [loggedIn] { return loggedIn->load(); };
        orders.FetchPendingOrders(input, *relay, stop);
    });
}

void OrderPage::FitReceiverColumn()
{
    const int column = kCellOffset + PendingOrderRow::kReceiverColumn;
    // The width fits the texts, with 394 as the floor: if the contents need 520 px the column
    // stays at 520, and if they need 200 px it goes back to 394.
    m_list->resizeColumnToContents(column);
    m_list->setColumnWidth(column, std::max(m_list->columnWidth(column), 394));
}

void OrderPage::StopFetch()
{
    if (m_fetchButton->isEnabled())
        return; // nothing runs
    Flush(m_relay.get()); // the rows that have arrived stay
    m_job.Stop();         // a request in flight is abandoned; nothing of this run is applied after it
    m_fetchButton->setEnabled(true);
    m_stopButton->setEnabled(false);
    FitReceiverColumn();
    // Counts the rows in the list after the flush above; 12 rows give "已停止，列表保留已读到的 12 单".
    ShowMessage(QStringLiteral("已停止，列表保留已读到的 %1 单").arg(m_list->RowCount()));
}

void OrderPage::Flush(const Relay* relay)
{
    // ApplyIfCurrent gets this relay, the page's current relay and the job. It applies the batch
    // only while the batch belongs to the current run, which keeps a stopped run's later events
    // out of the list.
    Relay::ApplyIfCurrent(this, relay, m_relay, m_job);
}

} // namespace shangque
