// The chart window: the page file it writes, the web view made only when a chart opens, the browser
// button, and a real drawing of a trend (the pixels of the lines are looked for in a grab of the window).
#include "frame/ChartViewer.h"
#include "AppTestFixture.h"
#include "chart/TrendOptions.h"
#include "frame/ShellOpen.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QImage>
#include <QPushButton>
#include <QTimer>
#include <QWebEngineView>

namespace shangque::test {
namespace {

class ChartViewerTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        SetShellOpener([this](const QUrl& url) {
            m_opened.push_back(url);
            return true;
        });
    }
    void TearDown() override
    {
        SetShellOpener({});
        AppTest::TearDown();
    }

    static std::string SampleOptions()
    {
        JsonDoc doc;
        return BuildTrendOptions(doc, "连衣裙</script>", "123",
            { "2017-12-05 09:03:07", "2017-12-06 09:03:07", "2017-12-07 09:03:07", "2017-12-08 09:03:07" },
            { { "销量", { 100, 160, 103, 220 } }, { "排名", { 5, 40, 12, 80 } }, { "价格", { 12, 12, 13, 15 } } });
    }

    std::vector<QUrl> m_opened;
};

TEST_F(ChartViewerTest, WritesThePageFileAndMakesTheWebViewOnlyForAChart)
{
    ChartViewer viewer;
    EXPECT_EQ(viewer.windowTitle(), QStringLiteral("单击折线名称，开关显示。---折线图帮助大家分析总结经验。"));
    EXPECT_EQ(viewer.size(), QSize(1000, 643));
    EXPECT_EQ(viewer.webView(), nullptr);
    EXPECT_EQ(viewer.browserButton()->text(), QStringLiteral("到浏览器查看"));

    // Before any chart: no page file, so the browser button opens nothing.
    viewer.browserButton()->click();
    EXPECT_TRUE(m_opened.empty());

    ASSERT_TRUE(viewer.ShowChart(QString::fromStdString(SampleOptions())));
    ASSERT_NE(viewer.webView(), nullptr);
    const std::string page = ReadFileBytes((m_dir.path() / "data" / "zxt.html"));
    EXPECT_GT(page.size(), ChartViewer::LibraryScript().size());
    EXPECT_GT(ChartViewer::LibraryScript().size(), 600000u);
    EXPECT_NE(ChartViewer::ThemeScript().find("registerTheme('macarons'"), std::string::npos);
    EXPECT_NE(page.find("charset=\"gbk\""), std::string::npos);
    EXPECT_NE(page.find("echarts.init(dom,'macarons',{renderer:\"canvas\"})"), std::string::npos);
    EXPECT_NE(page.find("<\\/script>"), std::string::npos);
    EXPECT_NE(page.find("\xC1\xAC\xD2\xC2\xC8\xB9"), std::string::npos) << "the title in GBK";

    viewer.browserButton()->click();
    ASSERT_EQ(m_opened.size(), 1u);
    EXPECT_TRUE(m_opened[0].isLocalFile());
    EXPECT_EQ(m_opened[0].toLocalFile(), viewer.ShownFile()); // the window's own copy of the page
    EXPECT_EQ(ReadFileBytes(viewer.ShownFile().toStdString()), page);
}

TEST_F(ChartViewerTest, TwoWindowsEachShowTheirOwnChart)
{
    auto options = [](const std::string& title) {
        JsonDoc doc;
        return QString::fromStdString(BuildTrendOptions(doc, title, "123", { "t1", "t2" }, { { "销量", { 1, 2 } } }));
    };
    ChartViewer first;
    ChartViewer second;
    ASSERT_TRUE(first.ShowChart(options("first-chart")));
    ASSERT_TRUE(second.ShowChart(options("second-chart"))); // written after the first: "zxt.html" is its page
    EXPECT_NE(first.ShownFile(), second.ShownFile());
    ASSERT_TRUE(WaitUntil([&] { return !first.webView()->url().isEmpty(); }));
    EXPECT_EQ(first.webView()->url().toLocalFile(), first.ShownFile());
    EXPECT_NE(ReadFileBytes(first.ShownFile().toStdString()).find("first-chart"), std::string::npos);
    EXPECT_EQ(ReadFileBytes(first.ShownFile().toStdString()).find("second-chart"), std::string::npos);
    EXPECT_NE(ReadFileBytes(m_dir.path() / "data" / "zxt.html").find("second-chart"), std::string::npos);

    first.browserButton()->click(); // the first window's chart, not the last one written
    ASSERT_EQ(m_opened.size(), 1u);
    EXPECT_EQ(m_opened[0].toLocalFile(), first.ShownFile());

    const QString firstFile = first.ShownFile();
    {
        ChartViewer closing;
        closing.ShowChart(options("third-chart"));
        EXPECT_TRUE(QFileInfo::exists(closing.ShownFile()));
    }
    EXPECT_TRUE(QFileInfo::exists(firstFile)); // a closed window takes only its own page along
}

// Counts pixels of the theme's first two line colours (#2ec7c9, #b6a2de), give or take anti-aliasing.
int LinePixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            const bool teal
                = std::abs(c.red() - 0x2e) < 24 && std::abs(c.green() - 0xc7) < 24 && std::abs(c.blue() - 0xc9) < 24;
            const bool violet
                = std::abs(c.red() - 0xb6) < 24 && std::abs(c.green() - 0xa2) < 24 && std::abs(c.blue() - 0xde) < 24;
            count += teal || violet;
        }
    }
    return count;
}

TEST_F(ChartViewerTest, DrawsTheLinesOfATrend)
{
    auto* viewer = ChartViewer::Open(QString::fromStdString(SampleOptions()));
    QEventLoop loop;
    bool loaded = false;
    QObject::connect(viewer->webView(), &QWebEngineView::loadFinished, &loop, [&](bool ok) {
        loaded = ok;
        loop.quit();
    });
    QTimer::singleShot(60000, &loop, &QEventLoop::quit); // a guard against a hang, not a time limit
    loop.exec();
    ASSERT_TRUE(loaded);
    // The library animates the lines in; wait until they are there and the picture stands still.
    QImage image;
    for (int attempt = 0; attempt < 100; ++attempt) {
        QEventLoop settle;
        QTimer::singleShot(200, &settle, &QEventLoop::quit);
        settle.exec();
        QImage next = viewer->grab().toImage();
        const bool still = next == image;
        image = std::move(next);
        if (still && LinePixels(image) > 400)
            break;
    }
    if (const QByteArray path = qgetenv("SHANGQUE_CHART_SCREENSHOT"); !path.isEmpty())
        image.save(QString::fromLocal8Bit(path));
    EXPECT_GT(LinePixels(image), 400);
    viewer->close();
}

} // namespace
} // namespace shangque::test
