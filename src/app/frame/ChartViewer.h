#pragma once
// The chart window "单击折线名称，开关显示。---折线图帮助大家分析总结经验。": shows a line chart whose options a
// feature has just built (TrendOptions, the sales record window). Opening it turns the option text into
// the chart page, writes the page to "zxt.html" in the data folder and shows that file in a web view,
// which is created only here, so the web engine never slows the start of the program. "到浏览器查看"
// opens the same file in the desktop's browser. Clicking a series name in the legend shows or hides it.
//
//   ChartViewer::Open(QString::fromStdString(trend.option_text), this);
//
// UI thread only. Each Open makes a new window, deleted when it is closed.
#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;
class QWebEngineView;

namespace shangque {

class ChartViewer : public QWidget {
    Q_OBJECT
public:
    // A window without a chart yet (no web view either). `parent` owns it; it is a window of its own.
    explicit ChartViewer(QWidget* parent = nullptr);

    // Builds and writes the page, creates the web view when needed and loads the page into it. False
    // when the page file could not be written (the view then shows whatever the file held).
    bool ShowChart(const QString& optionText);

    // Creates, fills and shows a viewer.
    static ChartViewer* Open(const QString& optionText, QWidget* parent = nullptr);

    // The page file, "zxt.html" in the data folder.
    static QString PageFile();
    // The charting library and its theme, from the program's resources (read once).
    static const std::string& LibraryScript();
    static const std::string& ThemeScript();

    QWebEngineView* webView() const { return m_view; }
    QPushButton* browserButton() const { return m_browserButton; }

private:
    void OpenInBrowser();

    QLabel* m_hint;
    QPushButton* m_browserButton;
    QWebEngineView* m_view = nullptr;
};

} // namespace shangque
