// The tab "类目排名": its controls and their coupling, the category boxes, a lookup with coloured ranks and
// pictures, failures, the timed repeat, stop and the grid menu, against the simulator.
#include "CategoryRankPageFixture.h"

#include "SimCategory.h"
#include "frame/ShellOpen.h"
#include "ranking/CategoryComboBox.h"
#include "ranking/CategoryRankFinder.h"
#include "ranking/CategoryRankPage.h"
#include "ranking/PictureLoader.h"
#include "ranking/TimedQuery.h"
#include "store/CategoryHistory.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>

#include <memory>

namespace shangque::test {
namespace {

// Each test gets a fresh page on the fixture's context. The sink replaces the page's message boxes
// and records each one as "text|caption", so a message with no caption ends in "|".
class CategoryRankPageTest : public RankPageTest {
protected:
    void SetUp() override
    {
        // This must run before the page is built, because RankPageTest::SetUp sets
        // m_context.settingsPath, which the page reads through m_context.
        RankPageTest::SetUp();
        page = std::make_unique<CategoryRankPage>(m_context);
        page->SetMessageSink([this](const QString& text, const QString& caption) { messages << text + "|" + caption; });
        page->resize(1280, 640);
    }
    // The page is destroyed before the base TearDown, so it is gone before the simulator and
    // context it talks to. The shell opener is reset because GridMenu installs a lambda that
    // captures a local variable of that test.
    void TearDown() override
    {
        page.reset();
        SetShellOpener({});
        RankPageTest::TearDown();
    }

    using Items = std::vector<CategoryItem>;
    // Fills the three level boxes directly, without asking the simulator. An empty list leaves
    // that box at index -1, so no category is chosen there. For example, Choose({女装 1}, {}, {})
    // picks only level 1, id 1, and a lookup then asks for /operation/1/groups.
    void Choose(std::array<Items, 3> levels)
    {
        for (int level = 0; level < 3; ++level) {
            // levelBox counts from 1, while the array counts from 0.
            page->levelBox(level + 1)->SetItems(levels[level]);
            page->levelBox(level + 1)->setCurrentIndex(levels[level].empty() ? -1 : 0);
        }
    }
    // A lookup counts as finished only when the query button is enabled again and no picture
    // downloads are pending, because pictures arrive after their rows.
    bool Idle() { return page->queryButton()->isEnabled() && page->pictures()->Pending() == 0; }
    QString Cell(int row, int column) { return page->grid()->TextAt(row, column); }

    std::unique_ptr<CategoryRankPage> page;
    QStringList messages;
};

TEST_F(CategoryRankPageTest, HasTheControlsAndCouplesTheBoxes)
{
    EXPECT_EQ(page->listAllBox()->text(), "显示该分类下的所有宝贝(500个左右)");
    EXPECT_EQ(page->paidOnlyBox()->text(), "只显示直通车");
    EXPECT_EQ(page->intervalBox()->text(), "10");
    EXPECT_EQ(page->levelBox(2)->objectName(), "组合框2类目排名2二级分类");
    EXPECT_EQ(page->grid()->gridModel()->captions(),
        QStringList(
            { "序号", "主图", "宝贝id", "标题", "团购价", "销量", "推广位", "一级排名", "二级排名", "三级排名", "变化" }));
    QStringList menu;
    for (QAction* action : page->gridMenu()->actions())
        menu << (action->isSeparator() ? "-" : action->text());
    EXPECT_EQ(menu, QStringList({ "复制id", "打开连接", "清空", "-", "复制到Excel表格" }));

    // Each step checks one box and gives the expected states that follow from the coupling.
    // Checking "只直通车" also checks "所有宝贝". Unchecking "所有宝贝" clears both boxes. Checking "所有宝贝"
    // again leaves paidOnly off. The goods-id box is disabled whenever listAll is checked.
    struct Step {
        QCheckBox* box;
        bool checked;
        bool listAll;
        bool paidOnly;
    } steps[] = {
        { page->paidOnlyBox(), true, true, true },
        { page->listAllBox(), false, false, false },
        { page->listAllBox(), true, true, false },
    };
    for (const Step& step : steps) {
        step.box->setChecked(step.checked);
        EXPECT_EQ(page->listAllBox()->isChecked(), step.listAll);
        EXPECT_EQ(page->paidOnlyBox()->isChecked(), step.paidOnly);
        EXPECT_EQ(page->goodsIdBox()->isEnabled(), !step.listAll);
    }
}

TEST_F(CategoryRankPageTest, OpeningABoxLoadsItsList)
{
    // Opening the popup loads the list from the simulator asynchronously. The load picks nothing,
    // so SelectedId stays -1.
    page->levelBox(1)->showPopup();
    ASSERT_TRUE(WaitUntil([&] { return page->levelBox(1)->count() == 3; }));
    EXPECT_EQ(page->levelBox(1)->itemText(1), "男装");
    EXPECT_EQ(page->levelBox(1)->SelectedId(), -1);
    page->levelBox(2)->showPopup(); // nothing chosen above: nothing happens
    page->levelBox(1)->setCurrentIndex(0);
    // A stale entry in level 3 lets the test show that loading level 2 clears the level below it.
    page->levelBox(3)->SetItems({ { "旧", 9 } });
    page->levelBox(2)->showPopup();
    ASSERT_TRUE(WaitUntil([&] { return page->levelBox(2)->count() == 2; }));
    EXPECT_EQ(page->levelBox(3)->count(), 0); // the level below is emptied
    page->levelBox(2)->setCurrentIndex(1);
    // SelectedId gives the id of the current item: here the second child of 女装, id 102.
    EXPECT_EQ(page->levelBox(2)->SelectedId(), 102);
    page->levelBox(3)->showPopup();
    ASSERT_TRUE(WaitUntil([&] { return page->levelBox(3)->count() == 2; }));
    EXPECT_EQ(page->levelBox(3)->itemText(0), "短袖");

    // a failed level-1 list leaves the boxes as they are
    sim().SetFault("/operations", Fault(SimFaultKind::Http500));
    page->levelBox(1)->showPopup();
    // Once the failing request has gone out, the test drains events and then waits the full 200 ms
    // (the condition is never true), so a late failure reply has time to land before the counts
    // are checked.
    ASSERT_TRUE(WaitUntil([&] { return !sim().RequestsTo("/operations").empty(); }));
    QApplication::processEvents();
    WaitUntil([] { return false; }, 200);
    EXPECT_EQ(page->levelBox(1)->count(), 3);
    EXPECT_EQ(page->levelBox(3)->count(), 2);
}

TEST_F(CategoryRankPageTest, ShowsRanksColoursAndPictures)
{
    // No level-3 category is chosen, so the grid fills only the level-1 and level-2 rank columns.
    Choose({ Items { { "女装", 1 } }, Items { { "连衣裙", 101 } }, Items {} });
    page->goodsIdBox()->setPlainText(QStringLiteral("770001\n770002"));
    page->queryButton()->click();
    // The button is disabled as soon as it is clicked, before any reply arrives.
    EXPECT_FALSE(page->queryButton()->isEnabled());
    ASSERT_TRUE(WaitUntil([&] { return Idle() && !messages.isEmpty(); }));
    ASSERT_EQ(page->grid()->RowCount(), 2);
    EXPECT_EQ(Cell(0, 0), "1");
    EXPECT_EQ(Cell(0, 2), "770001");
    EXPECT_EQ(Cell(0, 3), "类目目标 770001 夏季/新款");
    // Column 6 (推广位) is blue, and column 8 (二级排名) is red. Column 7 has no colour: TextColor
    // returns an invalid QColor when nothing is set.
    EXPECT_EQ(Cell(0, 6), "3");
    EXPECT_EQ(TextColor(page->grid(), 0, 6), QColor(0, 0, 255));
    EXPECT_EQ(Cell(0, 7), "150");
    EXPECT_FALSE(TextColor(page->grid(), 0, 7).isValid());
    EXPECT_EQ(Cell(0, 8), "43");
    EXPECT_EQ(TextColor(page->grid(), 0, 8), QColor(255, 0, 0));
    EXPECT_EQ(Cell(1, 0), "2");
    EXPECT_EQ(Cell(1, 7), "7");
    EXPECT_TRUE(HasPicture(page->grid(), 0, 1));
    EXPECT_TRUE(HasPicture(page->grid(), 1, 1));
    EXPECT_EQ(messages, QStringList({ "完成！如空白说明无排名！|默认查3000名以内" }));
    // One history record is stored for each goods id that was checked successfully.
    EXPECT_EQ(page->history().Records("770001").size(), 1u);
    SaveScreenshot(page.get(), "category-rank");

    // a second lookup appends below; a failed picture leaves its cell empty
    sim().SetFault("/img/pic/770002", Fault(SimFaultKind::Http500));
    page->goodsIdBox()->setPlainText(QStringLiteral("770002"));
    page->queryButton()->click();
    // A second finish message marks the end of the second lookup.
    ASSERT_TRUE(WaitUntil([&] { return Idle() && messages.size() == 2; }));
    ASSERT_EQ(page->grid()->RowCount(), 3);
    // Numbering continues at 3, so a lookup by goods id appends rows and does not clear the grid.
    EXPECT_EQ(Cell(2, 0), "3");
    EXPECT_FALSE(HasPicture(page->grid(), 2, 1));
}

// A check that read nothing is shown as "查询失败" with a message naming the goods id, never as "完成" or an
// empty rank; nothing is stored. A pasted goods id with spaces is trimmed, one with letters refused.
TEST_F(CategoryRankPageTest, AFailedCheckIsShownAsFailedAndStoresNothing)
{
    // Only level 1 is chosen, so the check uses /operation/1/groups, which the fault below breaks.
    Choose({ Items { { "女装", 1 } }, Items {}, Items {} });
    sim().SetFault("/operation/1/groups", Fault(SimFaultKind::Http500));
    page->goodsIdBox()->setPlainText(QStringLiteral(" 770001\t\n"));
    page->queryButton()->click();
    ASSERT_TRUE(WaitUntil([&] { return Idle() && !messages.isEmpty(); }));
    // Faults are cleared only after the page is idle, so the whole first lookup sees the failure.
    sim().ClearFaults();
    ASSERT_EQ(page->grid()->RowCount(), 1);
    EXPECT_EQ(Cell(0, 2), "770001");
    EXPECT_EQ(Cell(0, 7), QString::fromUtf8(CategoryRankFinder::kFailedText));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QString::fromUtf8(CategoryRankFinder::kFailedGoodsMessage)));
    EXPECT_TRUE(messages[0].contains("770001"));
    EXPECT_FALSE(messages[0].contains(QStringLiteral("完成")));
    EXPECT_TRUE(page->history().Records("770001").empty());

    messages.clear();
    sim().ClearRequests();
    // The second id contains letters, so the whole lookup is refused before any request is sent.
    // The valid 770001 is not looked up either, and the message has no caption.
    page->goodsIdBox()->setPlainText(QStringLiteral("770001\n77ab01"));
    page->queryButton()->click();
    ASSERT_TRUE(WaitUntil([&] { return Idle() && !messages.isEmpty(); }));
    EXPECT_EQ(messages, QStringList({ QString::fromUtf8(CategoryRankFinder::kBadGoodsIdMessage) + "|" }));
    EXPECT_TRUE(sim().RequestsTo("/operation/1/groups").empty());
}

TEST_F(CategoryRankPageTest, EmptyBoxAndListingAll)
{
    // With an empty goods box the page shows a message and starts no lookup, so the button stays
    // enabled.
    page->queryButton()->click();
    EXPECT_EQ(messages, QStringList({ "请填写要查的宝贝id|" }));
    EXPECT_TRUE(page->queryButton()->isEnabled());

    page->grid()->AppendRows({ { "old" } });
    Choose({ Items { { "女装", 1 } }, Items {}, Items {} });
    // paidOnly also checks listAll, so the goods box is ignored and the whole category is listed.
    page->paidOnlyBox()->setChecked(true);
    page->queryButton()->click();
    ASSERT_TRUE(WaitUntil([&] { return page->queryButton()->isEnabled() && messages.size() == 2; }));
    // There are 25 rows and the first is numbered 1, so a list-all lookup empties the grid first,
    // unlike a lookup by goods id.
    ASSERT_EQ(page->grid()->RowCount(), 25); // the old row went first
    EXPECT_EQ(Cell(0, 0), "1");
    EXPECT_EQ(Cell(24, 6), "25");
    EXPECT_EQ(TextColor(page->grid(), 24, 7), QColor(255, 0, 0));
}

TEST_F(CategoryRankPageTest, TimedQueryRefusesShortIntervalsAndRunsSilently)
{
    struct Case {
        const char* interval;
        const char* message;
    } cases[] = { { "", "请填写时间。|" }, { "1", "时间不要小于2分钟。|" } };
    for (const Case& c : cases) {
        messages.clear();
        page->intervalBox()->setText(c.interval);
        page->timedBox()->click();
        EXPECT_FALSE(page->timedBox()->isChecked());
        EXPECT_EQ(messages, QStringList({ c.message }));
    }

    // each cycle empties the grid; a cycle that finds the previous lookup running replaces it
    messages.clear();
    sim().SetFault("/operation/1/groups", Fault(SimFaultKind::Slow, 60));
    Choose({ Items { { "女装", 1 } }, Items {}, Items {} });
    page->goodsIdBox()->setPlainText(QStringLiteral("770001"));
    page->grid()->AppendRows({ { "old" } });
    // A minute shrinks to 40 ms, so an interval of 2 repeats every 80 ms. The slowed group reply
    // makes a cycle find the previous lookup still running.
    page->timedQuery()->SetMillisecondsPerMinute(40);
    page->intervalBox()->setText("2");
    page->timedBox()->click();
    ASSERT_TRUE(page->timedBox()->isChecked());
    // Starting the timer empties the grid at once.
    EXPECT_EQ(page->grid()->RowCount(), 0);
    ASSERT_TRUE(WaitUntil([&] { return sim().RequestsTo("/operation/1/groups").size() >= 3; }));
    page->timedBox()->click(); // ends the repeat after the current wait
    ASSERT_TRUE(WaitUntil([&] { return !page->timedQuery()->IsWaiting() && Idle(); }));
    // Exactly one row remains after several cycles, because each cycle clears the grid before it
    // fills it.
    ASSERT_EQ(page->grid()->RowCount(), 1);
    EXPECT_EQ(Cell(0, 7), "150");
    // Timed runs post no finish message.
    EXPECT_TRUE(messages.isEmpty()); // silent
}

TEST_F(CategoryRankPageTest, StopKeepsRowsAndAddsNone)
{
    sim().SetFault("/operation/101/groups", Fault(SimFaultKind::Slow, 80));
    Choose({ Items { { "女装", 1 } }, Items { { "连衣裙", 101 } }, Items {} });
    page->goodsIdBox()->setPlainText(QStringLiteral("770002"));
    page->queryButton()->click();
    // The row appears before the slowed level-2 rank, so stopping here interrupts the lookup
    // partway through.
    ASSERT_TRUE(WaitUntil(
        [&] { return page->grid()->RowCount() == 1 && !sim().RequestsTo("/operation/101/groups").empty(); }));
    page->stopButton()->click();
    // Stop re-enables the button at once, without waiting for the slow reply.
    EXPECT_TRUE(page->queryButton()->isEnabled());
    // The wait lets the slow reply arrive, to show that it adds no row and changes nothing.
    WaitUntil([] { return false; }, 300);
    EXPECT_EQ(page->grid()->RowCount(), 1);
    EXPECT_EQ(Cell(0, 7), "7");
    EXPECT_TRUE(messages.isEmpty());
    // A stopped lookup stores no history.
    EXPECT_TRUE(page->history().GoodsIds().empty());
}

TEST_F(CategoryRankPageTest, GridMenu)
{
    QString opened;
    SetShellOpener([&](const QUrl& url) {
        opened = url.toString();
        return true;
    });
    page->CopyGoodsId();
    page->OpenGoodsPage();
    // With no current cell, both actions refuse with the same message.
    EXPECT_EQ(messages, QStringList({ "请先单击选择|", "请先单击选择|" }));
    page->grid()->AppendRows({ { "1", "", "770001", "标题" } });
    // The title cell is selected, yet copying still takes the id from column 2 of the current row.
    page->grid()->setCurrentIndex(page->grid()->gridModel()->index(0, 3));
    page->CopyGoodsId();
    EXPECT_EQ(QApplication::clipboard()->text(), "770001");
    page->OpenGoodsPage();
    // The link is the simulator's base URL with goods.html?goods_id= and the row's id.
    EXPECT_EQ(opened, QString::fromStdString(sim().BaseUrl() + "/goods.html?goods_id=770001"));
    page->CopyToExcel();
    EXPECT_EQ(messages.last(), "复制完成，请粘贴到Excel表格中，主图暂时无法复制！|友情提醒");
    // For this row the expected clipboard holds only the title text.
    EXPECT_EQ(QApplication::clipboard()->text(), "标题");
    page->ClearGrid();
    EXPECT_EQ(page->grid()->RowCount(), 0);

    page->SetGoodsIdText("1\r\n2\r\n");
    // SetGoodsIdText turns CRLF line ends into LF.
    EXPECT_EQ(page->goodsIdBox()->toPlainText(), "1\n2\n");
}

} // namespace
} // namespace shangque::test
