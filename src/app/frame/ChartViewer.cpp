#include "frame/ChartViewer.h"

#include "chart/ChartPage.h"
#include "frame/ShellOpen.h"

#include <QFile>
#include <QFileInfo>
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
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll().toStdString();
}

} // namespace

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
    const bool written = WriteChartPageFile(ChartPageFile(), page, ChartPageEncoding::Gbk);
    if (!m_view) {
        m_view = new QWebEngineView(this);
        m_view->setMinimumSize(200, 200);
        auto* box = static_cast<QVBoxLayout*>(layout());
        delete box->takeAt(box->count() - 1); // the stretch that held the place
        box->addWidget(m_view, 1);
    }
    if (QFileInfo::exists(PageFile()))
        m_view->load(QUrl::fromLocalFile(PageFile()));
    return written;
}

ChartViewer* ChartViewer::Open(const QString& optionText, QWidget* parent)
{
    auto* viewer = new ChartViewer(parent);
    viewer->setAttribute(Qt::WA_DeleteOnClose);
    viewer->ShowChart(optionText);
    viewer->show();
    viewer->raise();
    viewer->activateWindow();
    return viewer;
}

void ChartViewer::OpenInBrowser()
{
    // The page file is only ever written by this program; when there is none, nothing opens.
    const QString file = PageFile();
    if (!QFileInfo::exists(file))
        return;
    TrustFileForShell(file);
    OpenInShell(file);
}

} // namespace shangque
