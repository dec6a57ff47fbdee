#pragma once
// The chart window "单击折线名称，开关显示。---折线图帮助大家分析总结经验。": shows a line chart whose options a
// feature has just built (TrendOptions, the sales record window). Opening it turns the option text into
// the chart page, writes the page to "zxt.html" in the data folder and shows that file in a web view,
// which is created only here, so the web engine never slows the start of the program. "到浏览器查看"
// opens the window's chart in the desktop's browser. Clicking a series name in the legend shows or hides it.
// Every window keeps its own copy of its page (WindowChartFile), which its view and "到浏览器查看" use: a
// chart opened later rewrites "zxt.html" but never changes what an open window shows.
//
//   ChartViewer::Open(QString::fromStdString(trend.option_text), this);
//
// UI thread only. Each Open makes a new window, deleted when it is closed.
#include <QString>
#include <QWidget>

#include <string>

class QLabel;
class QPushButton;
class QWebEngineView;

namespace shangque {

// The page file of one chart window: a file of its own in the program's temporary folder, removed with
// the window. Write also puts the page into "zxt.html" of the data folder, the last chart shown.
class WindowChartFile {
public:
    WindowChartFile();
    ~WindowChartFile();
    WindowChartFile(const WindowChartFile&) = delete;
    WindowChartFile& operator=(const WindowChartFile&) = delete;

    // False when the window's own file could not be written.
    bool Write(const std::string& page);
    // "" until written.
    QString Path() const { return m_written ? m_path : QString(); }
    // Loads the page into `view`; opens it in the desktop's browser. Nothing when it was not written.
    void LoadInto(QWebEngineView* view) const;
    void OpenInBrowser() const;

private:
    QString m_path;
    bool m_written = false;
};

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
    // The file this window shows ("" before its chart was written).
    QString ShownFile() const { return m_page.Path(); }

private:
    void OpenInBrowser();

    QLabel* m_hint;
    QPushButton* m_browserButton;
    QWebEngineView* m_view = nullptr;
    WindowChartFile m_page;
};

} // namespace shangque
