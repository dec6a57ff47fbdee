#pragma once
// The sales record window of one monitored goods item ("查看记录" in the tab "对手监控"): a line chart of the
// sales growth since monitoring began and of the price, the detail list (one row per sample) and the daily
// statistics, all read once when it opens. Only what the program itself sampled is shown. Not modal.
//
//   SalesRecordWindow::Open("880001", mainWindow);   // nullptr (after its messages) when there is nothing to show
//
// The sample database is read, never created, here. UI thread only.
#include "frame/ChartViewer.h"
#include "monitor/SalesRecords.h"

#include <QString>
#include <QWidget>

#include <functional>

class QTabWidget;
class QWebEngineView;

namespace shangque {

class ReportList;

class SalesRecordWindow : public QWidget {
    Q_OBJECT
public:
    using MessageSink = std::function<void(const QString& text)>;

    // A window over samples already loaded; builds the chart page and fills both lists.
    SalesRecordWindow(const QString& goodsId, const SalesRecordLoad& load, QWidget* parent = nullptr);

    // Loads the goods item's samples and shows a window deleted when closed; with nothing to show, the
    // messages go to `sink` (default: message boxes) and no window opens.
    static SalesRecordWindow* Open(const QString& goodsId, QWidget* parent = nullptr, MessageSink sink = {});

    QTabWidget* tabs() const { return m_tabs; }
    ReportList* detailList() const { return m_detail; }
    ReportList* dailyList() const { return m_daily; }
    QWebEngineView* webView() const { return m_view; }
    const QString& optionText() const { return m_optionText; }
    // The page of this window's chart (its own file: other windows never change it).
    QString ChartFile() const { return m_page.Path(); }
    // "网页查看": this window's chart in the desktop's browser.
    void OpenInBrowser();

private:
    void ShowChart();

    QString m_goodsId;
    QString m_optionText;
    QTabWidget* m_tabs;
    QWidget* m_chartPage;
    ReportList* m_detail;
    ReportList* m_daily;
    QWebEngineView* m_view = nullptr; // created when the chart page is first shown
    WindowChartFile m_page;
};

} // namespace shangque
