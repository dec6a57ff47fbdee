/*
 * Builds the parcel-tracking page, which has a box of tracking numbers, a courier choice and a
 * result list. Each lookup is run by a shared ParcelTracker on a Job worker. The tracker reports
 * through a Relay whose posted calls Flush applies on the UI thread, only for the current run. The
 * courier choice is kept in a mutex-guarded shared object, so the worker can read it while the
 * combo box changes it. When the tracker asks for a captcha, the page opens a
 * TrackingCaptchaWindow and passes the window's closing back to the tracker.
 */
#include "backend/ParcelPage.h"

#include "backend/ParcelTracker.h"
#include "backend/TrackingCaptchaWindow.h"
#include "frame/AppContext.h"
#include "frame/NoticeBox.h"
#include "frame/PageLayout.h"
#include "frame/QtText.h"
#include "frame/ShellOpen.h"
#include "frame/PageRelay.h"
#include "widgets/ReportList.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace shangque {

// Carries one lookup's events from its worker to the page in batches.
class ParcelPage::Relay : public ParcelTrackerSink, public PageRelay<ParcelPage> {
public:
    explicit Relay(ParcelPage* page)
        : PageRelay(page, [page, this] { page->Flush(this); })
    {
    }

    void NumbersCleaned(const std::string& text) override
    {
        // "\r\n" becomes "\n" before the cleaned numbers go back in the box, so each line ends
        // with a single line feed.
        Post([text = Q(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"))](ParcelPage* page) {
            page->m_numbers->setPlainText(text);
        });
    }
    void CountText(const std::string& text) override
    {
        Post([text = Q(text)](ParcelPage* page) { page->m_count->setText(text); });
    }
    void RowAdded(const TrackingRow& row) override
    {
        std::vector<QString> cells;
        for (const std::string& cell : row.Cells())
            cells.push_back(Q(cell));
        Post([cells = std::move(cells)](ParcelPage* page) {
            // Captures are const in this lambda, so a copy is numbered. Its first cell becomes the
            // list's next row number: a list holding 5 rows gives the new row 6, whatever number
            // the tracker gave it.
            std::vector<QString> numbered = cells;
            numbered[0] = QString::number(page->m_list->RowCount() + 1); // the list accumulates over runs
            page->m_list->AppendRow(numbered);
        });
    }
    void Message(const std::string& text) override
    {
        Post([text = Q(text)](ParcelPage* page) { page->ShowMessage(text); });
    }
    void CaptchaDemanded(const std::string& number) override
    {
        // The number is kept by the page, so a stop during the captcha can still list it.
        Post([number](ParcelPage* page) { page->OpenCaptchaWindow(number); });
    }
    void Finished(const ParcelLookupSummary&) override
    {
        // Only the query button is reset here; nothing on this page disables the stop button.
        Post([](ParcelPage* page) { page->m_queryButton->setEnabled(true); });
    }
};

// The tracker is held by a shared_ptr because each worker lambda and the captcha window's closed
// handler keep their own reference to it.
ParcelPage::ParcelPage(AppContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_tracker(std::make_shared<ParcelTracker>())
{
    m_numbers = new QPlainTextEdit(this);
    m_numbers->setObjectName(QStringLiteral("编辑框2物流监控2快递单号"));
    auto* paste = new QPushButton(QStringLiteral("粘贴"), this);
    paste->setObjectName(QStringLiteral("按钮2物流监控2粘贴"));
    m_courier = new QComboBox(this);
    m_courier->setObjectName(QStringLiteral("组合框2物流监控2快递公司"));
    // Each item shows the courier's text and carries its code as item data.
    for (const CourierCode& code : CourierCodes())
        m_courier->addItem(QString::fromUtf8(code.item), code.data);
    // Seeded before any run, so the worker's first read finds the box's initial item.
    m_courierChoice->item = m_courier->currentText().toStdString();
    m_queryButton = new QPushButton(QStringLiteral("查询"), this);
    m_queryButton->setObjectName(QStringLiteral("按钮4单号"));
    m_stopButton = new QPushButton(QStringLiteral("停止"), this);
    m_stopButton->setObjectName(QStringLiteral("按钮2物流监控2停止"));
    auto* site = new QPushButton(QStringLiteral("发货后查件"), this);
    site->setObjectName(QStringLiteral("按钮3"));
    m_count = new QLabel(Q(ParcelTracker::CountText(0)), this);

    m_list = new ReportList(this);
    m_list->setObjectName(QStringLiteral("超级列表框2物流监控"));
    const QStringList captions = QTexts(TrackingRow::Captions());
    m_list->SetColumns(captions, { 45, 60, 130, 90, 170, 330, 140, 240 });
    // Times sort as date-times, ascending. The other columns hold no time, and a text that is no time
    // reads as "unreadable" for all rows, which would leave them unsorted: numbers (序号, 单号) sort as
    // numbers, so that 2 comes before 10, and texts as texts.
    m_list->SetSortRule(SortKind::Text, true);
    for (int column : { 0, TrackingRow::kNumberColumn })
        m_list->SetSortRule(SortKind::Number, true, true, column);
    for (int column : { 4, 6 })
        m_list->SetSortRule(SortKind::DateTime, true, true, column);
    m_list->AddCopyAction(QStringLiteral("复制单号"), TrackingRow::kNumberColumn);
    connect(m_list->AddAction(QStringLiteral("查看详情")), &QAction::triggered, this, [this] {
        const int row = m_list->CurrentRow();
        // With no current row the number stays empty and no page opens.
        const QString number = row < 0 ? QString() : m_list->Cell(row, TrackingRow::kNumberColumn);
        if (!number.isEmpty())
            OpenInShell(Q(ParcelTracker::DetailPageUrl(number.toStdString())));
    });
    m_list->AddExportAction();
    connect(m_list->AddAction(QStringLiteral("清空")), &QAction::triggered, m_list, &ReportList::Clear);

    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("快递单号（一行一个）："), this));
    left->addWidget(m_numbers, 1);
    left->addWidget(paste);
    left->addWidget(new QLabel(QStringLiteral("(默认自动)快递公司："), this));
    left->addWidget(m_courier);
    auto* courierNote = new QLabel(QStringLiteral("可自动处理格式并去重,如识别错误请手动选择"), this);
    courierNote->setWordWrap(true);
    left->addWidget(courierNote);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_queryButton);
    buttons->addWidget(m_stopButton);
    left->addLayout(buttons);
    left->addWidget(site);
    left->addWidget(m_count);
    QWidget* leftPanel = FixedColumn(left, 220, this);

    auto* note = new QLabel(QStringLiteral("提示：部分快递暂时无法识别\n1.单击表头可排序。\n2.单号会先自动去重复后再查询，提高效率。没查到的请到官网核实。"), this);
    auto* right = new QVBoxLayout;
    right->addWidget(m_list, 1);
    right->addWidget(note);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(leftPanel);
    layout->addLayout(right, 1);

    connect(paste, &QPushButton::clicked, this, [this] {
        // Appends after a line feed and keeps what the box already holds; on an empty box the
        // pasted text follows a blank first line.
        m_numbers->setPlainText(m_numbers->toPlainText() + QStringLiteral("\n") + QApplication::clipboard()->text());
    });
    // Written under the same mutex that the worker's courier callback takes.
    connect(m_courier, &QComboBox::currentTextChanged, this, [choice = m_courierChoice](const QString& text) {
        std::lock_guard lock(choice->mutex);
        choice->item = text.toStdString();
    });
    connect(m_queryButton, &QPushButton::clicked, this, &ParcelPage::RunParcelLookup);
    connect(m_stopButton, &QPushButton::clicked, this, &ParcelPage::StopLookup);
    connect(site, &QPushButton::clicked, this, [] { OpenInShell(Q(ParcelTracker::TrackingSiteUrl())); });
}

ParcelPage::~ParcelPage()
{
    // Stop and then Join, because the worker reports through the relay to this page and must end
    // first.
    m_job.Stop();
    m_job.Join();
}

// data() gives null when no captcha window exists.
TrackingCaptchaWindow* ParcelPage::captchaWindow() const { return m_captchaWindow.data(); }

void ParcelPage::ShowMessage(const QString& text)
{
    if (m_messageSink)
        m_messageSink(text);
    else
        NoticeBox(text);
}

void ParcelPage::RunParcelLookup()
{
    if (!m_queryButton->isEnabled())
        return;
    if (m_courier->currentIndex() < 0)
        m_courier->setCurrentIndex(0); // an empty box counts as "自动"
    m_queryButton->setEnabled(false);
    auto relay = std::make_shared<Relay>(this);
    m_relay = relay;
    ParcelLookupInput input;
    // The numbers are copied as text when the lookup starts; later edits to the box do not reach
    // this run.
    input.numbers_text = m_numbers->toPlainText().toStdString();
    // The courier is not copied: each call made by the worker returns the choice current at that
    // moment.
    input.courier = [choice = m_courierChoice] {
        std::lock_guard lock(choice->mutex);
        return choice->item;
    };
    // Events are applied by queued calls, so none runs before the generation is set below.
    relay->generation = m_job.Start([tracker = m_tracker, relay, input = std::move(input)](
                                        std::stop_token stop, std::uint64_t) {
        tracker->RunParcelLookup(input, *relay, stop);
    });
}

void ParcelPage::StopLookup()
{
    Flush(m_relay.get()); // the rows that have arrived stay, in their order
    m_job.Stop(); // also ends a wait for the captcha window
    if (m_captchaWindow) {
        // The number that waited for the captcha was never looked up.
        TrackingRow row = ParcelTracker::FailedRow(m_captchaNumber, ParcelTracker::kCaptchaFailedText);
        // Numbered after the rows already listed, the same way RowAdded numbers its rows.
        row.number = m_list->RowCount() + 1;
        std::vector<QString> cells;
        for (const std::string& cell : row.Cells())
            cells.push_back(Q(cell));
        m_list->AppendRow(cells);
    }
    // Closed after the row is added; CloseCaptchaWindow does nothing when no window is open.
    CloseCaptchaWindow();
    m_queryButton->setEnabled(true);
}

void ParcelPage::OpenCaptchaWindow(const std::string& number)
{
    // Only one captcha window is kept at a time, so any earlier window is closed first.
    CloseCaptchaWindow();
    auto* window = new TrackingCaptchaWindow(m_tracker->CallbackName(), this);
    // The page's sink is handed on, so the window's messages go where the page's messages go.
    if (m_messageSink)
        window->SetMessageSink(m_messageSink);
    // Whether the captcha was accepted or not, the tracker learns of it through CaptchaClosed.
    connect(window, &TrackingCaptchaWindow::closed, this,
            [tracker = m_tracker](bool accepted) { tracker->CaptchaClosed(accepted); });
    // Kept so StopLookup can list this number as failed if the run is stopped while the window is
    // open.
    m_captchaNumber = number;
    m_captchaWindow = window;
    window->show();
    window->raise();
    window->activateWindow();
}

void ParcelPage::CloseCaptchaWindow()
{
    if (m_captchaWindow)
        m_captchaWindow->close();
}

void ParcelPage::Flush(const Relay* relay)
{
    // Only a batch from the current run is applied, so StopLookup's m_job.Stop() keeps the stopped
    // run's later rows out of the list.
    Relay::ApplyIfCurrent(this, relay, m_relay, m_job);
}

} // namespace shangque
