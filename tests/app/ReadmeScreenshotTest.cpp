// The picture of the main window in the README (docs/main-window.png): the keyword rank page after a
// lookup against the simulator. Written only when SHANGQUE_SCREENSHOT_DIR names a folder
// (scripts/screenshot.sh); otherwise skipped.
#include "AppSimTestFixture.h"
#include "ranking/KeywordRankPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

namespace shangque::test {
namespace {

class ReadmeScreenshotTest : public AppSimTest {
protected:
    std::vector<std::string> SimHostKeys() const override
    {
        return {"search_api", "public_api", "mobile_web", "merchant"};
    }
};

TEST_F(ReadmeScreenshotTest, MainWindowAfterAKeywordRankLookup)
{
    const QByteArray folder = qgetenv("SHANGQUE_SCREENSHOT_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "set SHANGQUE_SCREENSHOT_DIR to write the picture";
    auto window = NewMainWindow();
    auto* tabs = window->findChild<QTabWidget*>();
    auto* page = window->findChild<KeywordRankPage*>();
    ASSERT_NE(tabs, nullptr);
    ASSERT_NE(page, nullptr);
    tabs->setCurrentWidget(page);
    QStringList messages;
    page->SetMessageSink([&messages](const QString& text) { messages << text; });
    page->goodsIdBox()->setEditText("880001");
    page->keywordsBox()->setPlainText("女鞋\n连衣裙\n雪地靴");
    window->resize(1200, 760);
    window->show();
    page->lookupButton()->click();
    ASSERT_TRUE(WaitUntil([&] { return messages.contains("完成"); })) << messages.join("|").toStdString();

    // small enough to keep in the repository: 960 pixels wide, 256 colours, strongest compression
    const QImage shot = window->grab().toImage().scaledToWidth(960, Qt::SmoothTransformation);
    const QString file = QString::fromUtf8(folder) + "/main-window.png";
    ASSERT_TRUE(shot.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither).save(file, "PNG", 0))
        << file.toStdString();
}

} // namespace
} // namespace shangque::test
