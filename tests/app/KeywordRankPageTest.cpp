// The tab "关键词排名": its controls, a lookup and a stop through the button, the timed repeat, the list's
// menu and the title word splitter, against the simulator.
#include "AppSimTestFixture.h"
#include "SimRobots.h"
#include "frame/LoginLabels.h"
#include "frame/ShellOpen.h"
#include "ranking/KeywordHistoryWindow.h"
#include "ranking/KeywordRankFinder.h"
#include "ranking/KeywordRankPage.h"
#include "ranking/TimedQuery.h"
#include "store/KeywordHistory.h"
#include "web/BrowserCookieStore.h"
#include "widgets/ReportList.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QThread>

namespace shangque::test {
namespace {

// Builds a fresh KeywordRankPage for each test on top of the simulator and gathers every text the
// page sends to its message sink in messages, so tests compare whole message lists.
class KeywordRankPageTest : public AppSimTest {
protected:
    // Overrides the simulator host keys that AppSimTest uses for this fixture.
    std::vector<std::string> SimHostKeys() const override
    {
        return {"search_api", "public_api", "mobile_web", "merchant"};
    }
    void SetUp() override
    {
        AppSimTest::SetUp();
        page = std::make_unique<KeywordRankPage>(m_context);
        page->SetMessageSink([this](const QString& text) { messages << text; });
    }
    void TearDown() override
    {
        // The page goes first, before the base TearDown runs; the shell opener is replaced by an
        // empty one so that a test's opener, which may capture that test's local variables by
        // reference, is not called later.
        page.reset();
        SetShellOpener({});
        AppSimTest::TearDown();
    }

    // Sets the goods id as the editable combo's text and replaces the whole keyword text; nothing
    // is trimmed here, so tests can feed raw input such as surrounding line breaks.
    void Fill(const QString& goodsId, const QString& keywords)
    {
        page->goodsIdBox()->setEditText(goodsId);
        page->keywordsBox()->setPlainText(keywords);
    }
    // Reads one column of the result list from top to bottom; as used below, column 0 holds the
    // running number, 6 the ranking and 7 the change.
    QStringList Column(int column) const
    {
        QStringList cells;
        for (int row = 0; row < page->list()->RowCount(); ++row)
            cells << page->list()->Cell(row, column);
        return cells;
    }
    // Finds a context-menu entry by its exact caption and returns nullptr when none matches.
    QAction* MenuItem(const QString& caption) const
    {
        for (QAction* action : page->list()->contextMenu()->actions())
            if (action->text() == caption)
                return action;
        return nullptr;
    }

    std::unique_ptr<KeywordRankPage> page;
    QStringList messages;
};

TEST_F(KeywordRankPageTest, HasTheControlsOfTheTab)
{
    // Each pair is the object name a button must have and the caption it shows; other tests find
    // the title-split and history buttons by these names.
    const std::pair<const char*, const char*> buttons[] = {
        {"按钮2关键词排名2粘贴", "粘贴"},         {"按钮2关键词排名2清空宝贝id", "清空"},
        {"按钮2关键词排名2历史记录", "历史记录"}, {"按钮2关键词排名2智能拆词", "按id智能拆词"},
        {"按钮2关键词排名2查排名", "查排名"},
    };
    for (const auto& [name, caption] : buttons) {
        auto* button = page->findChild<QPushButton*>(QString::fromUtf8(name));
        ASSERT_NE(button, nullptr) << name;
        EXPECT_EQ(button->text(), QString::fromUtf8(caption));
    }
    // Defaults of the page count and of the timed interval.
    EXPECT_EQ(page->pagesBox()->text(), "1");
    EXPECT_EQ(page->intervalBox()->text(), "10");
    EXPECT_EQ(page->intervalBox()->objectName(), "编辑框2关键词排名2定时查询");
    EXPECT_EQ(page->keywordsBox()->objectName(), "编辑框2关键词排名2关键词");
    EXPECT_TRUE(page->goodsIdBox()->isEditable());
    QStringList menu;
    for (QAction* action : page->list()->contextMenu()->actions())
        menu << action->text();
    // The whole caption list is compared in order, so adding, renaming or moving a menu entry
    // changes this expectation.
    EXPECT_EQ(menu, QStringList({"排名走势", "复制id", "打开搜索", "打开链接", "复制关键词", "复制排名", "导出表格", "清空"}));
}

TEST_F(KeywordRankPageTest, DisplayBoxesAreCoupled)
{
    struct Step {
        QCheckBox* box;
        bool showAll;
        bool paidOnly;
    };
    QCheckBox* all = page->showAllBox();
    QCheckBox* paid = page->paidOnlyBox();
    // Both boxes start unticked; the steps show that ticking paid-only also ticks show-all,
    // unticking either box unticks both, and ticking show-all alone leaves paid-only off.
    const Step steps[] = {
        {all, true, false}, {paid, true, true}, {all, false, false}, {paid, true, true}, {paid, false, false},
    };
    for (const Step& step : steps) {
        step.box->click();
        EXPECT_EQ(all->isChecked(), step.showAll);
        EXPECT_EQ(paid->isChecked(), step.paidOnly);
    }
}

TEST_F(KeywordRankPageTest, LooksUpListsRowsAndRemembersTheGoodsId)
{
    // The goods id comes wrapped in CRLFs and the keywords have an empty line between them; the id
    // is expected back trimmed.
    Fill("\r\n880001\r\n", "女鞋\n\n雪地靴");
    page->pagesBox()->setText("1");
    page->lookupButton()->click();
    // The button's caption reads 查询中 while the lookup runs and returns to 查排名 once 完成 is reported.
    EXPECT_TRUE(WaitUntil([&] { return page->lookupButton()->text() == "查询中"; }));
    ASSERT_TRUE(WaitUntil([&] { return messages.contains("完成"); }));
    EXPECT_EQ(page->lookupButton()->text(), "查排名");
    EXPECT_EQ(Column(0), QStringList({"1", "2", "3"}));
    EXPECT_EQ(Column(6), QStringList({"5", "13", "120"}));
    EXPECT_EQ(Column(7), QStringList({"新", "新", "新"})); // "变化": the first records
    EXPECT_EQ(Column(8), QStringList({"", "13 [3]", ""}));
    EXPECT_EQ(page->goodsIdBox()->currentText(), "880001");
    // The trimmed id is remembered once; a later lookup with the same id adds no second entry.
    EXPECT_EQ(page->goodsIdBox()->count(), 1);
    // The ranking is also written to the keyword history, so the first record for 雪地靴 carries
    // "120".
    EXPECT_EQ(m_context.keywordHistory->Records("880001", "雪地靴").at(0).ranking, "120");

    // a second lookup appends with the numbers going on, unless the list is to be emptied first
    page->keywordsBox()->setPlainText("无货词");
    page->lookupButton()->click();
    ASSERT_TRUE(WaitUntil([&] { return messages.count("完成") == 2; }));
    // Without clearing, the new row is numbered 4, after the three earlier rows, and a keyword the
    // search never shows gets 未找到排名 as its ranking.
    EXPECT_EQ(Column(0).last(), "4");
    EXPECT_EQ(Column(6).last(), "未找到排名");
    page->clearBeforeBox()->setChecked(true);
    page->lookupButton()->click();
    ASSERT_TRUE(WaitUntil([&] { return messages.count("完成") == 3; }));
    // With the clear-before box ticked, the earlier rows are removed first, so numbering starts
    // again at 1.
    EXPECT_EQ(Column(0), QStringList({"1"}));
    EXPECT_EQ(Column(7), QStringList({"-"})); // not found again
    EXPECT_EQ(page->goodsIdBox()->count(), 1);

    // Menu actions work on the current row, so row 0 is made current before any of them is
    // triggered.
    page->list()->setCurrentIndex(page->list()->model()->index(0, 0));
    QString opened;
    // The opener records the fully encoded URL and reports success instead of starting a browser.
    SetShellOpener([&](const QUrl& url) {
        opened = url.toString(QUrl::FullyEncoded);
        return true;
    });
    MenuItem("打开链接")->trigger();
    EXPECT_EQ(opened, ""); // the "未找到排名" row has no goods id
    MenuItem("打开搜索")->trigger();
    // The search link starts with the simulator's base URL, the search page and the row's keyword
    // in percent-encoded form, and more query parameters follow.
    EXPECT_TRUE(opened.startsWith(QString::fromStdString(sim().BaseUrl()) + "/search_result.html?search_key=%E6%97%A0%E8%B4%A7%E8%AF%8D&"))
        << opened.toStdString();
    MenuItem("复制排名")->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), "未找到排名");
    // 清空 removes every row, not just the current one.
    MenuItem("清空")->trigger();
    EXPECT_EQ(page->list()->RowCount(), 0);
}

TEST_F(KeywordRankPageTest, RefusalsShowTheirMessages)
{
    struct Case {
        const char* goodsId;
        const char* keywords;
        const char* pages;
        const char* message;
    };
    // Each case is refused: more than 6 pages, an empty goods id or keyword, or a goods id with a
    // non-digit character, each giving exactly one message.
    const Case cases[] = {
        {"880001", "女鞋", "7", "不要超过6页"},
        {"", "女鞋", "1", "请填写关键词和宝贝id"},
        {"880001", "", "1", "请填写关键词和宝贝id"},
        {"88-0001", "女鞋", "1", "宝贝id只能是数字"},
    };
    for (const Case& c : cases) {
        messages.clear();
        Fill(c.goodsId, c.keywords);
        page->pagesBox()->setText(c.pages);
        page->lookupButton()->click();
        EXPECT_TRUE(WaitUntil([&] { return !messages.isEmpty(); })) << c.message;
        EXPECT_EQ(messages, QStringList{c.message});
        // The finder must report no lookup running before the caption is checked.
        EXPECT_TRUE(WaitUntil([&] { return !page->finder().IsLookupRunning(); }));
        EXPECT_EQ(page->lookupButton()->text(), "查排名");
    }
    EXPECT_EQ(page->list()->RowCount(), 0);
    // No refused case sent any request to the search endpoint.
    EXPECT_TRUE(sim().RequestsTo("/search").empty());
}

TEST_F(KeywordRankPageTest, AClickWhileLookingUpStopsAndNoRowFollows)
{
    // The simulator holds each search request for 60000 ms, so the lookup is still running when
    // the button is clicked again.
    sim().SetFault("/search", Fault(SimFaultKind::Slow, 60000));
    Fill("880001", "女鞋\n连衣裙");
    page->lookupButton()->click();
    ASSERT_TRUE(WaitUntil([&] { return !sim().RequestsTo("/search").empty(); }));
    ASSERT_TRUE(WaitUntil([&] { return page->lookupButton()->text() == "查询中"; }));
    // A second click while 查询中 cancels at once: the caption and the finder's running flag change
    // without waiting for the request.
    page->lookupButton()->click();
    EXPECT_EQ(page->lookupButton()->text(), "查排名");
    EXPECT_FALSE(page->finder().IsLookupRunning());
    // After the worker ends and queued events are handled, the cancelled lookup must add no row or
    // message and must leave the shared keyword lookup gate free.
    page->finder().WaitForLookup();
    QApplication::processEvents();
    EXPECT_EQ(page->list()->RowCount(), 0);
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_FALSE(m_context.keywordFinderGate->keywordLookupBusy.IsBusy());

    // With the fault cleared, the same input runs to the end and gives rankings 5 and 7 for the
    // two keywords.
    sim().ClearFaults();
    page->lookupButton()->click();
    ASSERT_TRUE(WaitUntil([&] { return messages.contains("完成"); }));
    EXPECT_EQ(Column(6), QStringList({"5", "7"}));
}

TEST_F(KeywordRankPageTest, TimedQueryChecksItsIntervalAndACycleStopsARunningLookup)
{
    // An empty interval is refused, and so is any value under 3 or not a number; the box stays
    // unticked and exactly one message is given.
    const std::pair<const char*, const char*> refusals[] = {{"", "请填写时间。"}, {"2", "时间不要小于3分钟。"}, {"x", "时间不要小于3分钟。"}};
    for (const auto& [interval, message] : refusals) {
        messages.clear();
        page->intervalBox()->setText(interval);
        page->timedBox()->click();
        EXPECT_FALSE(page->timedBox()->isChecked());
        EXPECT_EQ(messages, QStringList{message});
    }
    messages.clear();

    // three "minutes" of 100 ms: the first cycle starts, the second finds it running and stops it, the
    // third starts afresh
    sim().SetFault("/search", Fault(SimFaultKind::Slow, 60000));
    // One minute lasts 100 ms here, so an interval of 3 makes a cycle every 300 ms.
    page->timedQuery()->SetMillisecondsPerMinute(100);
    page->intervalBox()->setText("3");
    Fill("880001", "女鞋");
    page->timedBox()->click();
    // Ticking the box starts the first cycle at once, before any wait.
    EXPECT_TRUE(page->finder().IsLookupRunning());
    ASSERT_TRUE(WaitUntil([&] { return !page->finder().IsLookupRunning(); }));
    ASSERT_TRUE(WaitUntil([&] { return page->finder().IsLookupRunning(); }));
    page->timedBox()->click(); // unticked: the repeat ends after the current wait
    sim().ClearFaults();
    // The fault is cleared first, so the cancelled request is the only one still held.
    page->lookupButton()->click(); // stops the lookup of the last cycle
    EXPECT_FALSE(page->finder().IsLookupRunning());
    QApplication::processEvents();
    EXPECT_TRUE(messages.isEmpty()); // no refusal, no "完成" while timed
    // The wait that follows the last cycle must end within 2000 ms, and no further lookup may
    // start from it.
    EXPECT_TRUE(WaitUntil([&] { return !page->timedQuery()->IsWaiting(); }, 2000));
    EXPECT_FALSE(page->finder().IsLookupRunning());
}

// A timed cycle that runs to its end (rank found and stored) says no "完成": the repeat stays silent.
TEST_F(KeywordRankPageTest, ATimedCycleThatCompletesSaysNoDone)
{
    // One minute lasts 60000 ms, so a 3-minute wait outlasts the test.
    page->timedQuery()->SetMillisecondsPerMinute(60000); // no second cycle during the test
    page->intervalBox()->setText("3");
    Fill("880001", "女鞋");
    page->timedBox()->click();
    // The test waits both for the lookup to end and for its row to appear, since the row shows the
    // cycle finished.
    ASSERT_TRUE(WaitUntil([&] { return !page->finder().IsLookupRunning() && !Column(6).isEmpty(); }));
    EXPECT_EQ(Column(6), QStringList({"5"}));
    EXPECT_EQ(m_context.keywordHistory->Records("880001", "女鞋").size(), 1u); // it ran to its end
    // Handles events for 300 ms with a condition that never holds, so that any late message has
    // time to arrive; the result is ignored.
    WaitUntil([] { return false; }, 300); // a closing message would have arrived by now
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
    // Unticked so that the repeat stops once the test is over.
    page->timedBox()->click();
}

TEST_F(KeywordRankPageTest, TimedLookupsSendRankDropsButNeverAFailedCheck)
{
    SimRobots::Clear();
    DataFolder::EnsureExists();
    // The settings point the webhook at the simulator and set an alert threshold of 3 places.
    WriteFileBytes(DataFolder::File("setsoft.ini"),
        "[notify]\r\nwecom_webhook=" + sim().BaseUrl() + "/cgi-bin/webhook/send?key=shop\r\nrank_drop_places=3\r\n");
    // Both keywords start from a stored ranking of 1, so a new ranking of 5 is a drop of 4 places,
    // more than the 3 set above.
    ASSERT_TRUE(m_context.keywordHistory->StoreKeywordRank("880001", "女鞋", "1", "", "", "2026-12-01 10:00:00").ok);
    ASSERT_TRUE(m_context.keywordHistory->StoreKeywordRank("880001", "坏词", "1", "", "", "2026-12-01 10:00:00").ok);
    // With 100000 ms per minute, only the first cycle runs during the test.
    page->timedQuery()->SetMillisecondsPerMinute(100000); // one cycle in this test
    page->intervalBox()->setText("3");
    Fill("880001", "坏词\n女鞋"); // the simulator cannot answer "坏词"
    page->timedBox()->click();
    ASSERT_TRUE(WaitUntil([&] { return Column(6).size() == 2; }));
    // The failed check shows 查询失败 with an empty change, and the other keyword shows ↓4, from 1 to
    // 5.
    EXPECT_EQ(Column(6), QStringList({"查询失败", "5"}));
    EXPECT_EQ(Column(7), QStringList({"", "↓4"}));
    ASSERT_TRUE(WaitUntil([&] { return !SimRobots::Received().empty(); }));
    page->timedBox()->click();
    // Exactly one alert arrives: it names 女鞋 with the drop from first to fifth place and leaves
    // out 坏词, whose check failed.
    const auto received = SimRobots::Received();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_NE(received[0].content.find("关键词「女鞋」宝贝id 880001：第1名 → 第5名（↓4）"), std::string::npos)
        << received[0].content;
    EXPECT_EQ(received[0].content.find("坏词"), std::string::npos);

    // a lookup by hand is no timed check: no alert
    SimRobots::Clear();
    Fill("880001", "女鞋");
    // A ranking of 1 is stored again so that this lookup by hand is also a drop of 4; the 200 ms
    // pause and an event pass give any alert time to arrive.
    ASSERT_TRUE(m_context.keywordHistory->StoreKeywordRank("880001", "女鞋", "1", "", "", "2026-12-01 10:00:00").ok);
    page->lookupButton()->click();
    ASSERT_TRUE(WaitUntil([&] { return messages.contains("完成"); }));
    QThread::msleep(200);
    QApplication::processEvents();
    EXPECT_TRUE(SimRobots::Received().empty());
    SimRobots::Clear();
}

TEST_F(KeywordRankPageTest, SplitsTheTitleOnceLoggedIn)
{
    // With an empty goods id, the split is refused with a message.
    page->goodsIdBox()->setEditText("");
    page->findChild<QPushButton*>("按钮2关键词排名2智能拆词")->click();
    EXPECT_EQ(messages, QStringList{"请先填写宝贝id"});

    // (without a login the login window opens first; its web view needs a display, so it is not tried here)
    BrowserCookieStore::Instance().Clear();
    page->goodsIdBox()->setEditText("880002");
    LoginLabels& login = LoginLabels::Of(m_context);
    messages.clear();
    // A simulator login is stored and the session labels are set; the test then waits until
    // LoginLabels reports it, because the split runs only once logged in.
    StoreSimLogin();
    m_context.session->SetLabels("登录成功");
    ASSERT_TRUE(WaitUntil([&] { return login.LoggedIn(); }));
    // The split words replace the old text instead of being appended to it.
    page->keywordsBox()->setPlainText("old");
    page->findChild<QPushButton*>("按钮2关键词排名2智能拆词")->click();
    ASSERT_TRUE(WaitUntil([&] { return !messages.isEmpty(); }));
    EXPECT_EQ(messages, QStringList{"智能拆词完成"});
    EXPECT_EQ(page->keywordsBox()->toPlainText(), "a\nb");
    // The test logs out and clears the cookies so that later tests start without this login.
    m_context.session->Logout();
    BrowserCookieStore::Instance().Clear();
}

TEST_F(KeywordRankPageTest, TheHistoryWindowStartsALookupOfItsKeywords)
{
    // Two stored records give the history window one goods id with two keywords to offer.
    m_context.keywordHistory->StoreKeywordRank("880001", "连衣裙", "9", "1", "1", "2026-12-01 10:00:00");
    m_context.keywordHistory->StoreKeywordRank("880001", "女鞋", "6", "1", "1", "2026-12-01 10:00:00");
    page->findChild<QPushButton*>("按钮2关键词排名2历史记录")->click();
    // The history window is created as a child of the page, which lets findChild find it.
    auto* window = page->findChild<KeywordHistoryWindow*>();
    ASSERT_NE(window, nullptr);
    window->SelectGoods("880001");
    // LookUpRanks fills the page's goods id and keyword boxes and starts the lookup itself,
    // without a click on the page's button.
    window->LookUpRanks();
    EXPECT_EQ(page->goodsIdBox()->currentText(), "880001");
    EXPECT_EQ(page->keywordsBox()->toPlainText(), "连衣裙\n女鞋");
    ASSERT_TRUE(WaitUntil([&] { return messages.contains("完成"); }));
    EXPECT_EQ(Column(6), QStringList({"7", "5"}));
}

TEST_F(KeywordRankPageTest, MainWindowScreenshot)
{
    const QByteArray folder = qgetenv("SHANGQUE_SCREENSHOT_DIR");
    // Runs only when SHANGQUE_SCREENSHOT_DIR names a folder; otherwise the test is skipped.
    if (folder.isEmpty())
        GTEST_SKIP() << "set SHANGQUE_SCREENSHOT_DIR to write the picture";
    // The fixture's page is dropped; this test uses the page inside a full main window, which
    // needs its own message sink.
    page.reset();
    auto window = NewMainWindow();
    auto* tabs = window->findChild<QTabWidget*>();
    auto* shown = window->findChild<KeywordRankPage*>();
    ASSERT_NE(shown, nullptr);
    tabs->setCurrentWidget(shown);
    shown->SetMessageSink([this](const QString& text) { messages << text; });
    shown->goodsIdBox()->setEditText("880001");
    shown->keywordsBox()->setPlainText("女鞋\n连衣裙\n雪地靴\n无货词");
    shown->paidOnlyBox()->setChecked(true);
    window->resize(1200, 760);
    window->show();
    shown->lookupButton()->click();
    ASSERT_TRUE(WaitUntil([&] { return messages.contains("完成"); }));
    // The picture is grabbed only after 完成, so that the list already shows its rows.
    window->grab().save(QString::fromUtf8(folder) + "/keyword_rank_page.png");
}

} // namespace
} // namespace shangque::test
