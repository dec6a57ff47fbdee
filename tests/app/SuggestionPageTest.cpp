// The tab "搜索下拉框选词" (offscreen) against the simulator: a finished run, a stop in the middle, the
// table menu, the full table, and a screenshot with a few hundred rows.
#include "ranking/SuggestionPage.h"
#include "AppSimTestFixture.h"
#include "widgets/ImageGrid.h"

#include <QApplication>
#include <QLabel>
#include <QCheckBox>
#include <QClipboard>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace shangque::test {
namespace {

// The texts of the open message boxes; closes them.
QStringList TakeMessages()
{
    QStringList texts;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) {
            texts << box->text();
            box->close();
        }
    }
    QApplication::processEvents();
    return texts;
}

class SuggestionPageTest : public AppSimTest {
protected:
    std::vector<std::string> SimHostKeys() const override { return { "search_api" }; }
    void SetUp() override
    {
        AppSimTest::SetUp();
        TakeMessages();
    }

    // Types the root words, clicks "挖词" and waits until the button reads "挖词" again.
    void MineAndWait(SuggestionPage& page, const QString& roots)
    {
        page.rootWordsBox()->setPlainText(roots);
        page.mineButton()->click();
        ASSERT_TRUE(WaitUntil([&] { return page.mineButton()->isEnabled(); }, 30000));
    }
};

TEST_F(SuggestionPageTest, AFinishedRunFillsTheTableTrimsItAndSaysSo)
{
    SuggestionPage page(m_context);
    EXPECT_EQ(page.TableRows(), 1);
    sim().SetFault("/search_suggest", Fault(SimFaultKind::Slow, 15)); // long enough to watch it go
    page.rootWordsBox()->setPlainText(QStringLiteral("女鞋"));
    page.mineButton()->click();
    EXPECT_EQ(page.mineButton()->text(), QStringLiteral("挖词中"));
    EXPECT_FALSE(page.mineButton()->isEnabled());
    // while the words arrive: counts in the progress line, no blank row below the words
    ASSERT_TRUE(WaitUntil([&] { return page.progressLabel()->text().contains(QStringLiteral("第 2/3 层")); }, 30000));
    EXPECT_TRUE(page.progressLabel()->text().startsWith(QStringLiteral("已挖 "))) << page.progressLabel()->text().toStdString();
    EXPECT_EQ(page.TableRows(), page.table()->RowCount() + 1);
    EXPECT_FALSE(page.table()->TextAt(page.table()->RowCount() - 1, 0).isEmpty());

    ASSERT_TRUE(WaitUntil([&] { return page.mineButton()->isEnabled(); }, 30000));
    sim().ClearFaults();
    EXPECT_EQ(page.mineButton()->text(), QStringLiteral("挖词"));
    EXPECT_EQ(page.RowCounter(), 820);
    EXPECT_EQ(page.TableRows(), 820 + 1);
    EXPECT_EQ(page.progressLabel()->text(), QStringLiteral("挖词完成，共 820 词"));
    ImageGrid* table = page.table();
    EXPECT_EQ(table->TextAt(0, 0), QStringLiteral("1"));
    EXPECT_EQ(table->TextAt(0, 1), QStringLiteral("女鞋"));
    EXPECT_EQ(table->TextAt(0, 3), QStringLiteral("√"));
    EXPECT_EQ(table->TextAt(6, 1), QStringLiteral("女鞋红色"));
    EXPECT_EQ(table->TextAt(819, 5), QStringLiteral("√"));
    EXPECT_EQ(TakeMessages(), QStringList { QStringLiteral("挖词完成") });

    // A second run replaces the results of the first one; blank root lines are no root words.
    MineAndWait(page, QStringLiteral("无货\n\n"));
    EXPECT_EQ(table->TextAt(0, 0), QStringLiteral("1"));
    EXPECT_EQ(table->TextAt(0, 1), QStringLiteral("无货"));
    EXPECT_EQ(page.TableRows(), 1 + 1);
}

TEST_F(SuggestionPageTest, StopEndsTheRunAtOnceAndKeepsTheRowsWritten)
{
    sim().SetFault("/search_suggest", Fault(SimFaultKind::Slow, 40)); // every answer takes 40 ms
    SuggestionPage page(m_context);
    page.rootWordsBox()->setPlainText(QStringLiteral("女鞋\r\n男鞋"));
    page.mineButton()->click();
    ASSERT_TRUE(WaitUntil([&] { return page.table()->TextAt(14, 0) == QStringLiteral("15"); }, 30000)); // in level 2
    page.stopButton()->click();
    const int rows = page.RowCounter();
    EXPECT_EQ(page.TableRows(), rows + 1);
    EXPECT_TRUE(page.mineButton()->isEnabled());
    EXPECT_EQ(page.mineButton()->text(), QStringLiteral("挖词"));
    EXPECT_EQ(page.table()->TextAt(rows - 1, 0), QString::number(rows));

    // Nothing arrives after the stop, and no message is shown.
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 300)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(page.RowCounter(), rows);
    EXPECT_EQ(page.TableRows(), rows + 1);
    EXPECT_TRUE(TakeMessages().isEmpty());
}

TEST_F(SuggestionPageTest, MenuCopiesAndEmptiesTheTable)
{
    SuggestionPage page(m_context);
    MineAndWait(page, QStringLiteral("无货\r\n无鞋"));
    TakeMessages();
    page.CopyAll();
    // the two words, and no blank row after them
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("1\t无货\t\t√\t\t\r\n2\t无鞋\t\t√\t\t"));
    EXPECT_EQ(TakeMessages(), QStringList { QStringLiteral("已复制好，请粘贴到Excel表格中") });

    page.table()->clearSelection();
    page.table()->selectionModel()->select(page.table()->gridModel()->index(1, 1), QItemSelectionModel::Select);
    page.CopySelected();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("无鞋"));

    page.ClearTable();
    EXPECT_EQ(page.TableRows(), 1);
    EXPECT_EQ(page.RowCounter(), 0);
    MineAndWait(page, QStringLiteral("无货"));
    EXPECT_EQ(page.table()->TextAt(0, 0), QStringLiteral("1"));
    EXPECT_EQ(page.TableRows(), 1 + 1);
}

TEST_F(SuggestionPageTest, AFullTableEndsTheRunAsFinished)
{
    SuggestionPage page(m_context);
    page.show();
    QStringList roots;
    for (int i = 0; i < 19; ++i)
        roots << QStringLiteral("鞋%1").arg(i); // 19 x 820 words > 14999 rows
    // The longest pause of the UI thread while the table fills, seen by a timer that wants to run every ms.
    QElapsedTimer sinceTick;
    qint64 longestStall = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { longestStall = std::max(longestStall, sinceTick.restart()); });
    ticker.start(1);
    sinceTick.start();
    QElapsedTimer run;
    run.start();
    MineAndWait(page, roots.join(QStringLiteral("\r\n")));
    ticker.stop();
    std::printf("[ suggest ] 14999 rows in %lld ms; longest UI-thread stall %lld ms\n",
        static_cast<long long>(run.elapsed()), static_cast<long long>(longestStall));

    EXPECT_EQ(page.RowCounter(), 14999);
    EXPECT_EQ(page.TableRows(), 15000);
    EXPECT_EQ(page.table()->TextAt(14998, 0), QStringLiteral("14999"));
    EXPECT_EQ(TakeMessages(), QStringList { QStringLiteral("挖词完成") });
}

TEST_F(SuggestionPageTest, Screenshot)
{
    auto window = NewMainWindow();
    auto* page = window->findChild<SuggestionPage*>();
    ASSERT_NE(page, nullptr);
    window->tabs()->setCurrentWidget(page);
    window->show();
    page->goodsTotalBox()->setChecked(true); // two words with their goods totals
    MineAndWait(*page, QStringLiteral("无货\r\n无鞋"));
    EXPECT_FALSE(page->table()->TextAt(0, 2).isEmpty());
    page->goodsTotalBox()->setChecked(false);
    MineAndWait(*page, QStringLiteral("女鞋"));
    TakeMessages();
    EXPECT_EQ(page->RowCounter(), 820); // the second run replaced the first
    if (const char* folder = std::getenv("SHANGQUE_SCREENSHOT_DIR"))
        window->grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/suggestion-page.png"));
}

} // namespace
} // namespace shangque::test
