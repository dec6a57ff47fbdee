// The tab "活动排名": channel boxes, lookups with sound and pictures, refusals, listing all, the timed
// repeat, stop and the grid menu, against the simulator.
#include "CategoryRankPageFixture.h"

#include "SimActivity.h"
#include "ranking/ActivityAlertSound.h"
#include "ranking/ActivityRankFinder.h"
#include "ranking/ActivityRankPage.h"
#include "ranking/CategoryComboBox.h"
#include "ranking/PictureLoader.h"
#include "ranking/TimedQuery.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>

#include <memory>

namespace shangque::test {
namespace {

// Builds an ActivityRankPage over the fixture's context for each test and collects every message
// the page shows into `messages`.
class ActivityRankPageTest : public RankPageTest {
protected:
    void SetUp() override
    {
        RankPageTest::SetUp();
        page = std::make_unique<ActivityRankPage>(m_context);
        page->SetMessageSink([this](const QString& text) { messages << text; });
        page->resize(1280, 640);
    }
    void TearDown() override
    {
        // The page, built over m_context, is destroyed before the base fixture tears down.
        page.reset();
        RankPageTest::TearDown();
    }

    // Selects the top channel whose item data equals `channel`. It replaces the sub-channel box
    // with a single item "子" carrying `sub`; a negative `sub` leaves that box empty with no
    // current item (index -1).
    void Choose(int channel, long long sub)
    {
        page->channelBox()->SetItems(ActivityRankFinder::LoadActivityChannels());
        for (int i = 0; i < page->channelBox()->count(); ++i)
            if (page->channelBox()->itemData(i).toLongLong() == channel)
                page->channelBox()->setCurrentIndex(i);
        page->subChannelBox()->SetItems(
            sub < 0 ? std::vector<CategoryItem> {} : std::vector<CategoryItem> { { "子", sub } });
        page->subChannelBox()->setCurrentIndex(sub < 0 ? -1 : 0);
    }
    // A run counts as finished only when the query button is enabled again and no picture download
    // is pending.
    bool Idle() { return page->queryButton()->isEnabled() && page->pictures()->Pending() == 0; }
    QString Cell(int row, int column) { return page->grid()->TextAt(row, column); }

    std::unique_ptr<ActivityRankPage> page;
    QStringList messages;
};

TEST_F(ActivityRankPageTest, HasTheControlsAndLoadsTheChannelBoxes)
{
    EXPECT_EQ(page->grid()->gridModel()->captions(),
        QStringList({ "序号", "主图", "宝贝id", "标题", "团购价", "销量", "发布日期", "活动排名" }));
    QStringList menu;
    for (QAction* action : page->gridMenu()->actions())
        menu << action->text();
    EXPECT_EQ(menu, QStringList({ "复制id", "打开连接", "复制到Excel表格", "清空" }));
    page->listAllBox()->setChecked(true);
    EXPECT_FALSE(page->goodsIdBox()->isEnabled());

    // Once its popup has opened, the channel box holds four channels.
    page->channelBox()->showPopup();
    ASSERT_EQ(page->channelBox()->count(), 4);
    page->channelBox()->setCurrentIndex(0); // 名品折扣
    page->subChannelBox()->showPopup();
    // The sub-channels arrive later, hence the wait; 名品折扣 has two of them.
    ASSERT_TRUE(WaitUntil([&] { return page->subChannelBox()->count() == 2; }));
    EXPECT_EQ(page->subChannelBox()->itemText(0), "大牌清仓");
    page->channelBox()->setCurrentIndex(1); // 新品
    page->subChannelBox()->showPopup();
    // A channel without sub-channels leaves the box empty and says so in a single message.
    EXPECT_EQ(page->subChannelBox()->count(), 0);
    EXPECT_EQ(messages, QStringList({ "新品没有二级分类" }));
}

TEST_F(ActivityRankPageTest, FindsHitsWithSoundDatesAndPictures)
{
    // The ids go in as 770002 then 770001, and the rows keep that order.
    Choose(111, 5001);
    page->goodsIdBox()->setPlainText(QStringLiteral("770002\n770001"));
    page->queryButton()->click();
    ASSERT_TRUE(WaitUntil([&] { return Idle() && !messages.isEmpty(); }));
    ASSERT_EQ(page->grid()->RowCount(), 2);
    // Column 7 holds the activity rank, column 0 the running number and column 6 the date.
    EXPECT_EQ(Cell(0, 7), "3");
    EXPECT_EQ(Cell(1, 0), "2");
    EXPECT_EQ(Cell(1, 2), "770001");
    EXPECT_EQ(Cell(1, 6), "2017-09-25");
    EXPECT_EQ(Cell(1, 7), "250");
    EXPECT_TRUE(HasPicture(page->grid(), 0, 1));
    EXPECT_TRUE(HasPicture(page->grid(), 1, 1));
    // One alert per hit: two ids are found, so there are two plays.
    EXPECT_EQ(page->sound()->PlayCount(), 2);
    EXPECT_EQ(messages, QStringList({ "完成" }));
    SaveScreenshot(page.get(), "activity-rank");

    // 新品 needs no sub-channel and has no dates; rows append
    Choose(222, -1);
    page->goodsIdBox()->setPlainText(QStringLiteral("770001"));
    page->queryButton()->click();
    ASSERT_TRUE(WaitUntil([&] { return Idle() && messages.size() == 2; }));
    ASSERT_EQ(page->grid()->RowCount(), 3);
    EXPECT_EQ(Cell(2, 6), "无");
    // The title cell starts with the channel name, then the item's title.
    EXPECT_EQ(Cell(2, 3), "新品 活动宝贝250");
}

TEST_F(ActivityRankPageTest, RefusalsAndListingAll)
{
    // With no ids and no channel, the first refusal is for the missing goods id. The second click,
    // on channel 107 without a sub-channel, is refused for the missing sub-channel.
    page->queryButton()->click();
    Choose(107, -1);
    page->goodsIdBox()->setPlainText(QStringLiteral("770001"));
    page->queryButton()->click();
    ASSERT_TRUE(WaitUntil([&] { return page->queryButton()->isEnabled() && messages.size() == 2; }));
    EXPECT_EQ(messages, QStringList({ "请填写宝贝id", "请选择二级分类再查询" }));

    messages.clear();
    Choose(113, 31);
    page->goodsIdBox()->clear();
    // Listing all needs no ids. It yields 1000 rows ranked 1 to 1000 and, with no id to match,
    // plays no sound.
    page->listAllBox()->setChecked(true);
    page->queryButton()->click();
    ASSERT_TRUE(WaitUntil([&] { return page->queryButton()->isEnabled() && !messages.isEmpty(); }));
    EXPECT_EQ(page->grid()->RowCount(), 1000);
    EXPECT_EQ(Cell(999, 7), "1000");
    EXPECT_EQ(page->sound()->PlayCount(), 0);
    page->ClearGrid();
    EXPECT_EQ(page->grid()->RowCount(), 0);
}

TEST_F(ActivityRankPageTest, TimedQueryAndStop)
{
    // An interval under 2 minutes is refused: the box unchecks itself and the message names the
    // minimum.
    page->intervalBox()->setText("1");
    page->timedBox()->click();
    EXPECT_FALSE(page->timedBox()->isChecked());
    EXPECT_EQ(messages, QStringList({ "时间不要小于2分钟。" }));

    // a timed run that reads all its pages says no "完成"
    messages.clear();
    Choose(111, 5002);
    page->goodsIdBox()->setPlainText(QStringLiteral("770002"));
    // At 60000 ms per minute, the 2-minute interval lasts real minutes, so the test sees only the
    // first cycle.
    page->timedQuery()->SetMillisecondsPerMinute(60000); // no second cycle during the test
    page->intervalBox()->setText("2");
    sim().ClearRequests();
    page->timedBox()->click();
    // The five requests to the sub-channel's goods path are all the pages of that one cycle.
    ASSERT_TRUE(WaitUntil([&] { return Idle() && sim().RequestsTo("/v2/subject/5002/goods").size() == 5; }));
    ASSERT_EQ(page->grid()->RowCount(), 1);
    // A condition that never holds turns WaitUntil into a 300 ms pause of the event loop.
    WaitUntil([] { return false; }, 300); // a closing message would have arrived by now
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
    // Clicking the box again ends the timed repeat before the plain query below.
    page->timedBox()->click();

    // stopping keeps the rows and adds none
    sim().SetFault("/v2/subject/5002/goods", Fault(SimFaultKind::Slow, 60));
    page->queryButton()->click();
    ASSERT_TRUE(WaitUntil([&] { return page->grid()->RowCount() == 2; }));
    page->stopButton()->click();
    // The button is back at once, not after the slow responses; the pause then shows that no late
    // row or message comes from the stopped run.
    EXPECT_TRUE(page->queryButton()->isEnabled());
    WaitUntil([] { return false; }, 300);
    EXPECT_EQ(page->grid()->RowCount(), 2);
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(ActivityRankPageTest, GridMenu)
{
    // With no selected cell, copying is refused with a message.
    page->CopyGoodsId();
    EXPECT_EQ(messages, QStringList({ "请先单击选择" }));
    page->grid()->AppendRows({ { "1", "", "770003", "标题" } });
    page->grid()->setCurrentIndex(page->grid()->gridModel()->index(0, 2));
    page->CopyGoodsId();
    EXPECT_EQ(QApplication::clipboard()->text(), "770003");
    page->CopyToExcel();
    EXPECT_EQ(messages.last(), "复制完成，请粘贴到Excel表格中，主图暂时无法复制");
}

TEST(ActivityAlertSoundTest, SynthesisesAShortPcmClip)
{
    const QByteArray wav = ActivityAlertSound::SynthesizeWav();
    EXPECT_TRUE(wav.startsWith("RIFF"));
    // Bytes 8 to 15 of a RIFF WAV file are "WAVE" followed by the "fmt " chunk id.
    EXPECT_EQ(wav.mid(8, 8), "WAVEfmt ");
    // A 44-byte WAV header plus 22050 / 4 = 5512 (integer division) two-byte samples gives 11068
    // bytes.
    EXPECT_EQ(wav.size(), 44 + 22050 / 4 * 2);
}

// The clip goes to the system's temporary folder, never the working folder (which may not be writable,
// and would keep a stray file).
TEST(ActivityAlertSoundTest, TheClipIsNeverWrittenToTheWorkingFolder)
{
    TempDir workingFolder;
    const QString before = QDir::currentPath();
    // The working folder becomes an empty temporary folder, so any file the sound wrote there
    // would show.
    ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(workingFolder.path().string())));
    QString clip;
    {
        ActivityAlertSound sound;
        clip = sound.ClipFile();
        EXPECT_TRUE(std::filesystem::is_empty(workingFolder.path()));
        ASSERT_FALSE(clip.isEmpty());
        EXPECT_TRUE(clip.startsWith(QDir::tempPath()));
        EXPECT_EQ(QFile(clip).size(), ActivityAlertSound::SynthesizeWav().size());
        EXPECT_FALSE(sound.Opened()); // the sound system is opened by the first alert, not at start
        sound.Play();
        EXPECT_TRUE(sound.Opened());
        EXPECT_EQ(sound.PlayCount(), 1);
    }
    // The working folder is put back while TempDir, declared first, is still alive.
    QDir::setCurrent(before);
    EXPECT_FALSE(QFile::exists(clip)); // removed with the sound
}

} // namespace
} // namespace shangque::test
