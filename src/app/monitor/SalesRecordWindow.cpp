/*
 * Builds and opens the sales record window of one goods item. Open reads the item's samples from
 * the competitor monitor's default database and either passes on the load's messages or constructs
 * the window. The constructor fills the detail and daily lists from those samples and writes the
 * chart page to the window's own chart file straight away, leaving only a placeholder stretch in
 * the chart tab. The web view is created the first time the chart tab (index 0) becomes current,
 * and it takes the stretch's place. "网页查看" opens the same file in the desktop's browser.
 */
#include "monitor/SalesRecordWindow.h"

#include "chart/ChartFragment.h"
#include "chart/ChartPage.h"
#include "extract/ChartOptions.h"
#include "frame/ChartViewer.h"
#include "frame/NoticeBox.h"
#include "frame/QtText.h"
#include "frame/ShellOpen.h"
#include "monitor/CompetitorMonitor.h"
#include "widgets/ReportList.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWebEngineView>

namespace shangque {

namespace {

// Turns the text rows from SalesDetailRows or SalesDailyRows into QString rows for
// ReportList::AppendRows, keeping the order of rows and cells; an empty input gives an empty
// result.
std::vector<std::vector<QString>> Rows(const std::vector<std::vector<std::string>>& rows)
{
    std::vector<std::vector<QString>> out;
    out.reserve(rows.size());
    for (const auto& row : rows) {
        std::vector<QString> cells;
        for (const std::string& cell : row)
            cells.push_back(QString::fromStdString(cell));
        out.push_back(std::move(cells));
    }
    return out;
}

// A list page: the list and the hint about exporting it, with "导出表格" and "清空" in its menu.
QWidget* ListPage(ReportList* list, QWidget* parent)
{
    auto* page = new QWidget(parent);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(list, 1);
    layout->addWidget(new QLabel(
        QStringLiteral("提示：您可以自行右键导出表格，用于各种用途，如：筛选某一时间段的销量并制成趋势折线图。"),
        page));
    list->AddExportAction();
    // The connection's context object is the list itself, so it ends when the list (a child of the
    // window) is destroyed; "清空" empties only the rows shown in this list.
    QObject::connect(list->AddAction(QStringLiteral("清空")), &QAction::triggered, list, [list] { list->Clear(); });
    return page;
}

} // namespace

SalesRecordWindow::SalesRecordWindow(const QString& goodsId, const SalesRecordLoad& load, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_goodsId(goodsId)
    , m_tabs(new QTabWidget(this))
    , m_chartPage(new QWidget(this))
    , m_detail(new ReportList(this))
    , m_daily(new ReportList(this))
{
    setWindowTitle(QStringLiteral("监控记录-宝贝id：") + goodsId + QStringLiteral("----只统计软件挂机监控到的数据"));
    setObjectName(QStringLiteral("SalesRecordWindow"));
    resize(997, 590);

    auto* chartLayout = new QVBoxLayout(m_chartPage);
    auto* browserRow = new QHBoxLayout;
    browserRow->addWidget(new QLabel(QStringLiteral("如果这里显示不正常，请升级到ie11或点这里:"), m_chartPage));
    auto* browserButton = new QPushButton(QStringLiteral("网页查看"), m_chartPage);
    browserRow->addWidget(browserButton);
    browserRow->addStretch();
    chartLayout->addLayout(browserRow);
    // The stretch sits at layout index 1 between the browser row (index 0) and the hint; ShowChart
    // removes item 1 and inserts the web view there, so this order must not change.
    chartLayout->addStretch(1); // the web view's place
    chartLayout->addWidget(new QLabel(
        QStringLiteral("提示：为方便观察，这里是从监控时间点开始，增长的销量趋势，不是宝贝的总销量。"), m_chartPage));
    connect(browserButton, &QPushButton::clicked, this, &SalesRecordWindow::OpenInBrowser);

    m_detail->setObjectName(QStringLiteral("超级列表框2监控记录2明细表"));
    m_detail->SetColumns(QTexts(SalesDetailCaptions()), { 50, 150, 110, 70, 80, 80 });
    m_daily->setObjectName(QStringLiteral("超级列表框2监控记录2日统计"));
    m_daily->SetColumns(QTexts(SalesDailyCaptions()), { 50, 100, 110, 80, 80, 90, 90, 80 });

    m_tabs->addTab(m_chartPage, QStringLiteral("折线图"));
    m_tabs->addTab(ListPage(m_detail, this), QStringLiteral("明细表"));
    m_tabs->addTab(ListPage(m_daily, this), QStringLiteral("日统计"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(m_tabs);

    // In this order: the chart, the detail list, the daily statistics.
    const std::string id = goodsId.toStdString();
    // The option text is built once from the loaded samples and kept in m_optionText, which
    // optionText() exposes; the fragment gets a copy of it.
    m_optionText = QString::fromStdString(BuildSalesChartOptions(ChartOptions::Document(), id, load.samples));
    ChartFragmentArgs args;
    args.option_text = m_optionText.toStdString();
    args.width = "100%";
    args.height = "500px";
    args.theme_script = ChartViewer::ThemeScript();
    // the page is written now, while the options are this goods item's; the tab shows this file later
    m_page.Write(ChartPage(ChartFragment(args), kChartPageStyle, ChartPageEncoding::Gbk, ChartViewer::LibraryScript()));
    m_detail->AppendRows(Rows(SalesDetailRows(id, load.samples)));
    m_daily->AppendRows(Rows(SalesDailyRows(id, load.samples)));

    // The window opens on the detail list (index 1), so the web engine does not start until the
    // merchant picks the chart tab.
    m_tabs->setCurrentIndex(1);
    // Connected only after the tabs exist and index 1 is current, so neither the first addTab nor
    // setCurrentIndex(1) calls ShowChart.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == 0)
            ShowChart();
    });
}

SalesRecordWindow* SalesRecordWindow::Open(const QString& goodsId, QWidget* parent, MessageSink sink)
{
    // The load carries ok and its messages; nothing is shown until the result is checked.
    const SalesRecordLoad load = LoadSalesRecords(CompetitorMonitor::Paths::Default().database, goodsId.toStdString());
    // On failure, each message goes to the sink when one is set, otherwise to a notice box
    // captioned with the application's display name; nullptr is returned and no window is built.
    if (!load.ok) {
        for (const std::string& message : load.messages) {
            if (sink)
                sink(QString::fromStdString(message));
            else
                NoticeBox(QString::fromStdString(message), QGuiApplication::applicationDisplayName());
        }
        return nullptr;
    }
    auto* window = new SalesRecordWindow(goodsId, load, parent);
    // The window deletes itself when closed, so the returned pointer is valid only while the
    // window is open.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

void SalesRecordWindow::ShowChart()
{
    // ShowChart runs its body once; later switches back to the chart tab keep the existing view.
    if (m_view)
        return;
    // The web engine starts only when the merchant looks at the chart.
    m_view = new QWebEngineView(m_chartPage);
    m_view->setMinimumSize(200, 200);
    // The static_cast relies on the chart page's layout being the QVBoxLayout created in the
    // constructor.
    auto* box = static_cast<QVBoxLayout*>(m_chartPage->layout());
    // takeAt hands the item to the caller, so it is deleted here; otherwise the placeholder would
    // leak.
    delete box->takeAt(1); // the stretch that held the place
    box->insertWidget(1, m_view, 1);
    // Loads the file written in the constructor, so the view shows this window's own chart.
    m_page.LoadInto(m_view);
}

void SalesRecordWindow::OpenInBrowser()
{
    m_page.OpenInBrowser();
}

} // namespace shangque
