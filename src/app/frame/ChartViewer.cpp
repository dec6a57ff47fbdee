/*
 * Shows charts in their own windows. ShowChart builds the page from the option text and the
 * library and theme scripts in the resources, which are read once. WindowChartFile writes the page
 * to a numbered file in a shared temporary folder and also rewrites the data folder's last-chart
 * file. The first chart creates the web view in place of a layout stretch and loads the window's
 * own file into it. "到浏览器查看" opens that same file, so a later chart never changes what an open
 * window shows.
 */
#include "frame/ChartViewer.h"

#include "chart/ChartPage.h"
#include "frame/ShellOpen.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEngineView>

namespace shangque {

namespace {

std::string ReadResource(const QString& name)
{
    QFile file(name);
    // An unreadable resource gives an empty script rather than an error.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll().toStdString();
}

// The program's temporary folder for the windows' chart pages, removed at exit.
QString ChartFolder()
{
    // The folder is created on the first call and, as a static, removed with its contents at
    // program exit; it is empty when it could not be created.
    static QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/shangque-charts-XXXXXX"));
    return folder.isValid() ? folder.path() : QString();
}

} // namespace

WindowChartFile::WindowChartFile()
{
    // The serial gives each window a distinct file: the first gets "zxt-1.html", the next
    // "zxt-2.html".
    static int serial = 0;
    const QString folder = ChartFolder();
    if (!folder.isEmpty())
        m_path = folder + QStringLiteral("/zxt-%1.html").arg(++serial);
}

WindowChartFile::~WindowChartFile()
{
    // Only a file this object wrote is removed.
    if (m_written)
        QFile::remove(m_path);
}

bool WindowChartFile::Write(const std::string& page)
{
    // The shared last-chart file is rewritten whether or not the window's own file can be written.
    WriteChartPageFile(ChartPageFile(), page, ChartPageEncoding::Gbk); // the last chart shown
    // Without a temporary folder the path is empty, and the window has no file of its own.
    if (m_path.isEmpty())
        return false;
    m_written = WriteChartPageFile(std::filesystem::path(m_path.toStdU16String()), page, ChartPageEncoding::Gbk);
    return m_written;
}

void WindowChartFile::LoadInto(QWebEngineView* view) const
{
    if (m_written && view)
        view->load(QUrl::fromLocalFile(m_path));
}

void WindowChartFile::OpenInBrowser() const
{
    // The page file is only ever written by this program; when there is none, nothing opens.
    if (!m_written || !QFileInfo::exists(m_path))
        return;
    TrustFileForShell(m_path);
    OpenInShell(m_path);
}

ChartViewer::ChartViewer(QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_hint(new QLabel(
          QStringLiteral("↓单击折线名称，开关显示，更加明了。↓系统是IE8浏览器暂时无法正常显示请点这里→"), this))
    , m_browserButton(new QPushButton(QStringLiteral("到浏览器查看"), this))
{
    setWindowTitle(QStringLiteral("单击折线名称，开关显示。---折线图帮助大家分析总结经验。"));
    setObjectName(QStringLiteral("ChartViewer"));
    resize(1000, 643);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* hintRow = new QHBoxLayout;
    hintRow->setContentsMargins(4, 2, 4, 2);
    hintRow->addWidget(m_hint);
    hintRow->addWidget(m_browserButton);
    hintRow->addStretch();
    layout->addLayout(hintRow);
    // The trailing stretch holds the view's place until ShowChart removes it.
    layout->addStretch();

    connect(m_browserButton, &QPushButton::clicked, this, &ChartViewer::OpenInBrowser);
}

const std::string& ChartViewer::LibraryScript()
{
    static const std::string script = ReadResource(QStringLiteral(":/chart/echarts.min.js"));
    return script;
}

const std::string& ChartViewer::ThemeScript()
{
    static const std::string script = ReadResource(QStringLiteral(":/chart/macarons.js"));
    return script;
}

QString ChartViewer::PageFile()
{
    return QString::fromStdString(ChartPageFile().string());
}

bool ChartViewer::ShowChart(const QString& optionText)
{
    const std::string page = ViewerChartPage(optionText.toStdString(), LibraryScript(), ThemeScript());
    const bool written = m_page.Write(page);
    if (!m_view) {
        m_view = new QWebEngineView(this);
        m_view->setMinimumSize(200, 200);
        auto* box = static_cast<QVBoxLayout*>(layout());
        // The item at the end of the layout is the stretch added in the constructor, so the view
        // takes its place.
        delete box->takeAt(box->count() - 1); // the stretch that held the place
        box->addWidget(m_view, 1);
    }
    m_page.LoadInto(m_view);
    return written;
}

ChartViewer* ChartViewer::Open(const QString& optionText, QWidget* parent)
{
    auto* viewer = new ChartViewer(parent);
    viewer->setAttribute(Qt::WA_DeleteOnClose);
    // The result is not checked here, so a window opens even when its file could not be written.
    viewer->ShowChart(optionText);
    viewer->show();
    viewer->raise();
    viewer->activateWindow();
    return viewer;
}

void ChartViewer::OpenInBrowser()
{
    m_page.OpenInBrowser();
}

} // namespace shangque
