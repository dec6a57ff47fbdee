// The tab "对手监控" and the sales record window against the simulator.
#include "CategoryRankPageFixture.h"

#include "RefusalAnswers.h"
#include "SimGoods.h"
#include "SimRobots.h"
#include "SimShop.h"
#include "frame/ShellOpen.h"
#include "frame/StartPage.h"
#include "monitor/CompetitorMonitor.h"
#include "monitor/CompetitorPage.h"
#include "monitor/MonitorResume.h"
#include "notify/AppNotifier.h"
#include "monitor/SalesRecordWindow.h"
#include "monitor/SalesSampleStore.h"
#include "monitor/ShopGoodsWindow.h"
#include "widgets/ReportList.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QWebEngineView>

#include <sys/stat.h>

namespace shangque::test {
namespace {

// Each test builds a page on the shared context. The one-argument sink records the text of every
// message the page would show.
class CompetitorPageTest : public RankPageTest {
protected:
    void SetUp() override
    {
        RankPageTest::SetUp();
        m_page = std::make_unique<CompetitorPage>(m_context);
        m_page->SetMessageSink([this](const QString& text) { m_messages << text; });
        m_page->resize(981, 600);
    }
    void TearDown() override
    {
        m_page.reset();
        // Tests reload the notifier with a robot webhook, so it is reset here. SimRobots::Clear
        // drops received robot messages so the next test starts with none.
        m_context.notifier.reset();
        SimRobots::Clear();
        RankPageTest::TearDown();
    }
    // The program closes and starts again with the same data folder and settings file.
    void Restart()
    {
        m_page.reset();
        m_page = std::make_unique<CompetitorPage>(m_context);
        m_page->SetMessageSink([this](const QString& text) { m_messages << text; });
        QApplication::processEvents(); // the queued resume runs
    }
    // The text is typed as keystrokes, so the box reacts as it would to a user. selectAll makes
    // the new text replace the old.
    void TypeInterval(const QString& text)
    {
        QLineEdit* box = m_page->intervalBox();
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, text);
    }
    // Unmarks and marks a row again: a refresh starts at once.
    void Remark(int row)
    {
        // A mark made during a refresh waits for the next refresh, so the helper waits first. Two
        // clicks then toggle the mark off and on, and the second click starts a refresh at once.
        ASSERT_TRUE(WaitUntil([&] { return !m_page->monitor().IsRefreshing(); }));
        m_page->CellClicked(row, CompetitorRow::kMarked);
        m_page->CellClicked(row, CompetitorRow::kMarked);
    }

    // The helper waits for both the expected row count and the re-enabled button, because rows may
    // be in place before the lookup ends.
    void Query(const QString& ids, int rows)
    {
        m_page->goodsIdBox()->setPlainText(ids);
        m_page->queryButton()->click();
        ASSERT_TRUE(
            WaitUntil([&] { return m_page->grid()->RowCount() == rows && m_page->queryButton()->isEnabled(); }));
    }

    std::vector<SalesSample> Stored(const std::string& goods_id)
    {
        // This opens the page's database file separately. It returns no samples when the file
        // cannot be opened or the read fails.
        SalesSampleStore store(m_page->monitor().paths().database);
        if (!store.OpenExisting())
            return {};
        return store.Samples(goods_id).value_or(std::vector<SalesSample> {});
    }

    std::unique_ptr<CompetitorPage> m_page;
    QStringList m_messages;
};

TEST_F(CompetitorPageTest, LooksUpMarksAndSamples)
{
    // The database exists as soon as the page is built. The clock timer runs from the start, and
    // the refresh timer stays idle until goods are listed.
    EXPECT_TRUE(std::filesystem::exists(m_page->monitor().paths().database)); // made at start
    EXPECT_TRUE(m_page->clockTimer()->isActive());
    EXPECT_FALSE(m_page->refreshTimer()->isActive());

    // The blank line and the repeated 880102 are dropped, leaving 3 rows. The box is rewritten in
    // first-seen order.
    Query(QStringLiteral("880102\n880103\n\n880102\n880106"), 3);
    EXPECT_EQ(m_page->goodsIdBox()->toPlainText(), QStringLiteral("880102\n880103\n880106"));
    // The default interval of 30 minutes becomes 30 × 60000 ms.
    EXPECT_EQ(m_page->refreshTimer()->interval(), 30 * 60000);
    ImageGrid* grid = m_page->grid();
    EXPECT_EQ(grid->TextAt(0, CompetitorRow::kCreated), QStringLiteral("2017-12-11"));
    EXPECT_EQ(grid->TextAt(1, CompetitorRow::kDays), QStringLiteral("10"));
    EXPECT_EQ(grid->TextAt(1, CompetitorRow::kDailySales), QStringLiteral("2"));
    EXPECT_EQ(grid->TextAt(2, CompetitorRow::kRecords), QStringLiteral("查看记录"));
    EXPECT_EQ(TextColor(grid, 2, CompetitorRow::kRecords), QColor(0, 0, 255));
    // Pictures arrive after the rows, so the test waits for them separately.
    ASSERT_TRUE(WaitUntil([&] { return HasPicture(grid, 0, 1) && HasPicture(grid, 2, 1); }));

    m_page->CellClicked(2, CompetitorRow::kMarked);
    EXPECT_EQ(grid->TextAt(2, CompetitorRow::kMarked), QStringLiteral("√"));
    EXPECT_EQ(TextColor(grid, 2, CompetitorRow::kMarked), QColor(255, 0, 0));
    std::vector<CompetitorSampleEvent> seen;
    // The observer is installed after the mark, and the refresh the mark started still reports to
    // it: exactly one sample, for the marked goods, which is also stored.
    m_page->SetSampleObserver([&](const CompetitorSampleEvent& sample) { seen.push_back(sample); });
    ASSERT_TRUE(WaitUntil([&] { return seen.size() == 1; }));
    EXPECT_EQ(seen[0].goods_id, sim_goods::kGrowingId);
    EXPECT_EQ(Stored(sim_goods::kGrowingId).size(), 1u);
    SaveScreenshot(m_page.get(), "competitor-page");

    // Deleting a row renumbers the rest; a picture still on its way finds its row.
    m_page->grid()->setCurrentIndex(grid->model()->index(0, 2));
    m_page->DeleteRow();
    EXPECT_EQ(grid->RowCount(), 2);
    EXPECT_EQ(grid->TextAt(1, CompetitorRow::kNumber), QStringLiteral("2"));
    EXPECT_EQ(grid->TextAt(1, CompetitorRow::kMarked), QStringLiteral("√"));
    EXPECT_EQ(m_page->monitor().MarkedIds(), std::vector<std::string> { sim_goods::kGrowingId });

    m_page->ClearGrid();
    EXPECT_EQ(grid->RowCount(), 0);
    // Clearing the grid also stops the refresh timer, and MonitorAll with no rows only shows a
    // message.
    EXPECT_FALSE(m_page->refreshTimer()->isActive());
    m_page->MonitorAll();
    EXPECT_EQ(m_messages.value(0), QStringLiteral("请先添加监控宝贝"));
}

TEST_F(CompetitorPageTest, RefusalsShowAsFailuresAndTheTimerBacksOffWithOneAlert)
{
    const auto path = m_dir.path() / "setsoft.ini";
    // The settings point the robot webhook at the simulator, so alerts can be read back through
    // SimRobots. chmod limits the file to its owner before the notifier reads it.
    WriteFileBytes(path, "[notify]\r\ndingtalk_webhook=" + sim().BaseUrl() + "/robot/send?access_token=watch\r\n");
    ::chmod(path.c_str(), 0600);
    SimRobots::Clear();
    AppNotifier::Of(m_context).Reload(); // the alerts go where the settings say

    // a look-up the platform refuses is a failed row, never an empty one
    sim().SetFault("/v3/goods/", RefusalCases()[0].fault);
    Query(QStringLiteral("880102"), 1);
    ImageGrid* grid = m_page->grid();
    // Every data column of the refused row reads 查询失败 instead of staying empty.
    for (int column : { CompetitorRow::kSales, CompetitorRow::kDailySales, CompetitorRow::kCreated,
             CompetitorRow::kDays, CompetitorRow::kPrice })
        EXPECT_EQ(grid->TextAt(0, column), QStringLiteral("查询失败"));
    EXPECT_EQ(m_page->statusLine()->text(), QStringLiteral("宝贝id 880102 查询失败：平台拒绝：请输入验证码"));
    EXPECT_TRUE(m_page->statusLine()->styleSheet().contains(QStringLiteral("red")));

    // refused refreshes: twice the wait each time, said on the page, one alert
    TypeInterval(QStringLiteral("1.5"));
    // 1.5 minutes becomes 90000 ms.
    EXPECT_EQ(m_page->refreshTimer()->interval(), 90000);
    m_page->CellClicked(0, CompetitorRow::kMarked);
    // The mark starts a refused refresh, and the interval doubles to 180000. The next refused
    // refresh doubles it again to 360000.
    ASSERT_TRUE(WaitUntil([&] { return m_page->refreshTimer()->interval() == 180000; }));
    EXPECT_TRUE(m_page->statusLine()->text().startsWith(QStringLiteral("平台要求验证，下次检查 ")));
    // The first ten characters of the health line are skipped, and the rest names the goods and
    // the reason it was not sampled.
    EXPECT_EQ(m_page->healthLine()->text().mid(10),
        QStringLiteral("，1个宝贝中0个成功，未采到：880102（平台拒绝：请输入验证码）"));
    Remark(0);
    ASSERT_TRUE(WaitUntil([&] { return m_page->refreshTimer()->interval() == 360000; }));
    ASSERT_TRUE(WaitUntil([] { return !SimRobots::Received().empty(); }));
    // The extra 200 ms gives a second alert time to arrive. Even so, two refusals in a row produce
    // only one alert.
    QTest::qWait(200);
    const auto received = SimRobots::Received();
    ASSERT_EQ(received.size(), 1u);
    // rfind with position 0 checks that the alert starts with this text.
    EXPECT_EQ(received[0].content.rfind("【商鹊】对手监控：平台要求验证，下次检查 ", 0), 0u) << received[0].content;
    EXPECT_NE(received[0].content.find("平台拒绝：请输入验证码"), std::string::npos);
    EXPECT_TRUE(Stored("880102").empty());
    SaveScreenshot(m_page.get(), "competitor-page-refused");

    // the first good pass returns to the merchant's interval
    sim().ClearFaults();
    Remark(0);
    // The first good pass restores the typed 90000 ms, clears the status line, and stores one
    // sample.
    ASSERT_TRUE(WaitUntil([&] { return m_page->refreshTimer()->interval() == 90000; }));
    EXPECT_TRUE(m_page->statusLine()->text().isEmpty());
    EXPECT_TRUE(m_page->healthLine()->text().endsWith(QStringLiteral("，1个宝贝中1个成功")));
    EXPECT_EQ(Stored("880102").size(), 1u);
}

TEST_F(CompetitorPageTest, AGoodLookupClearsTheLastFailureAndARefusalWithoutTheTimerPromisesNoTime)
{
    const auto path = m_dir.path() / "setsoft.ini";
    WriteFileBytes(path, "[notify]\r\ndingtalk_webhook=" + sim().BaseUrl() + "/robot/send?access_token=watch\r\n");
    ::chmod(path.c_str(), 0600);
    SimRobots::Clear();
    AppNotifier::Of(m_context).Reload();

    sim().SetFault("/v3/goods/", RefusalCases()[0].fault);
    Query(QStringLiteral("880102"), 1);
    EXPECT_FALSE(m_page->statusLine()->text().isEmpty());
    sim().ClearFaults();
    // A good lookup of another id clears the status left by the refusal. Two rows result because
    // the 880102 row is kept.
    Query(QStringLiteral("880103"), 2);
    EXPECT_TRUE(m_page->statusLine()->text().isEmpty()) << m_page->statusLine()->text().toStdString();

    sim().SetFault("/v3/goods/", RefusalCases()[0].fault);
    // With interval 0 there is no next check, so the status and the alert below name no time. They
    // give only the reason, on a second line in the alert.
    TypeInterval(QStringLiteral("0")); // no refresh timer: only a mark (or midnight) samples
    m_page->CellClicked(0, CompetitorRow::kMarked);
    ASSERT_TRUE(WaitUntil([] { return !SimRobots::Received().empty(); }));
    EXPECT_FALSE(m_page->refreshTimer()->isActive());
    EXPECT_EQ(m_page->statusLine()->text(), QStringLiteral("平台要求验证：平台拒绝：请输入验证码"));
    const auto received = SimRobots::Received();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].content, "【商鹊】对手监控：平台要求验证\n平台拒绝：请输入验证码");
    SaveScreenshot(m_page.get(), "competitor-page-refused-without-timer");
}

TEST_F(CompetitorPageTest, ARestartContinuesTheMarksAndTheTimer)
{
    Query(QStringLiteral("880102\n880103\n880106"), 3);
    TypeInterval(QStringLiteral("45"));
    // The test waits after the first mark, since a mark during a refresh would wait for the next
    // one.
    m_page->CellClicked(0, CompetitorRow::kMarked);
    ASSERT_TRUE(WaitUntil([&] { return !m_page->monitor().IsRefreshing(); }));
    m_page->CellClicked(2, CompetitorRow::kMarked);
    ASSERT_TRUE(WaitUntil([&] { return !m_page->monitor().IsRefreshing() && Stored("880106").size() == 1; }));

    Restart();
    // After the restart the grid refills with only the two marked goods.
    ASSERT_TRUE(WaitUntil([&] { return m_page->grid()->RowCount() == 2 && m_page->queryButton()->isEnabled(); }));
    EXPECT_EQ(m_page->monitor().MarkedIds(), (std::vector<std::string> { "880102", "880106" }));
    EXPECT_EQ(m_page->grid()->TextAt(1, CompetitorRow::kMarked), QStringLiteral("√"));
    EXPECT_TRUE(m_page->refreshTimer()->isActive());
    // The restart keeps the typed 45-minute interval.
    EXPECT_EQ(m_page->refreshTimer()->interval(), 45 * 60000);
    EXPECT_EQ(m_page->statusLine()->text(), QStringLiteral("已继续上次的监控：2个宝贝"));
    // A second sample of 880106 shows that the resume samples at once, without waiting a full
    // interval.
    ASSERT_TRUE(WaitUntil([&] { return Stored("880106").size() == 2; })); // sampling goes on at once
    SaveScreenshot(m_page.get(), "competitor-page-resumed");

    // with the start page's option off, nothing continues (and nothing is kept for the next start)
    {
        // The option is unchecked on a StartPage that is destroyed at the end of the block. The
        // new StartPage below still reads it as off, so the setting persists.
        StartPage start(m_context);
        EXPECT_EQ(start.resumeBox()->objectName(), QStringLiteral("选择框3启动时继续上次的监控"));
        EXPECT_TRUE(start.resumeBox()->isChecked());
        start.resumeBox()->setChecked(false);
    }
    // The test waits for the running refresh before restarting, so no sample lands after the new
    // page starts.
    ASSERT_TRUE(WaitUntil([&] { return !m_page->monitor().IsRefreshing(); }));
    Restart();
    QTest::qWait(100);
    EXPECT_EQ(m_page->grid()->RowCount(), 0);
    EXPECT_FALSE(m_page->refreshTimer()->isActive());
    EXPECT_FALSE(StartPage(m_context).resumeBox()->isChecked());
}

TEST_F(CompetitorPageTest, IntervalBoxDrivesTheRefreshTimer)
{
    QLineEdit* box = m_page->intervalBox();
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, QStringLiteral("45"));
    // Typing a number starts the refresh timer with that many minutes. Text that is not a number
    // stops it.
    EXPECT_EQ(m_page->refreshTimer()->interval(), 45 * 60000);
    EXPECT_TRUE(m_page->refreshTimer()->isActive());
    box->selectAll();
    QTest::keyClicks(box, QStringLiteral("x"));
    EXPECT_FALSE(m_page->refreshTimer()->isActive());
}

TEST_F(CompetitorPageTest, DeleteRecordsAsksFirst)
{
    Query(QStringLiteral("22\n122"), 2);
    m_page->CellClicked(0, CompetitorRow::kMarked);
    ASSERT_TRUE(WaitUntil([&] { return !m_page->monitor().IsRefreshing(); }));
    // The same wait-then-mark order is used here, so both goods end up with a stored sample.
    m_page->CellClicked(1, CompetitorRow::kMarked); // a mark during a refresh waits for the next one
    ASSERT_TRUE(WaitUntil([&] { return !m_page->monitor().IsRefreshing() && Stored("122").size() == 1; }));
    m_page->DeleteRecords();
    EXPECT_EQ(m_messages.value(0), QStringLiteral("请先单击选择"));

    QString asked;
    std::function<void()> agree;
    // The confirm hook replaces the dialog and keeps the callback, so deletion happens only when
    // agree is called.
    m_page->SetConfirm([&](const QString& question, std::function<void()> agreed) {
        asked = question;
        agree = std::move(agreed);
    });
    m_page->grid()->setCurrentIndex(m_page->grid()->model()->index(0, 2));
    m_page->DeleteRecords();
    EXPECT_EQ(asked, QStringLiteral("请确定是否要删除？删除后将无法恢复监控记录！"));
    EXPECT_EQ(m_page->grid()->RowCount(), 2); // nothing until agreed
    agree();
    EXPECT_EQ(m_page->grid()->RowCount(), 1);
    EXPECT_TRUE(Stored("22").empty());
    // Deleting row 0 removes its stored samples, and the goods file keeps only the remaining id,
    // as "|122|".
    EXPECT_EQ(ReadFileBytes(m_page->monitor().paths().goods_file), "|122|");
}

TEST_F(CompetitorPageTest, RecordWindowShowsItsThreePages)
{
    {
        // Samples are inserted directly, in the order time, sales, goods id, price. The scope
        // closes the store before the page reads it.
        SalesSampleStore store(m_page->monitor().paths().database);
        ASSERT_TRUE(store.OpenExisting());
        const char* samples[][3] = { { "2026-03-05 10:00:00", "999", "9.9" }, { "2026-03-05 16:00:00", "1003", "9.9" },
            { "2026-03-06 00:00:00", "1010", "10" }, { "2026-03-06 12:00:00", "1030", "10" } };
        for (const auto& sample : samples)
            ASSERT_TRUE(store.Insert({ sample[0], sample[1], "880102", sample[2] }));
    }
    Query(QStringLiteral("880102\n880103"), 2);
    QString opened;
    // Clicking the record cell passes that row's id to the opener and remembers it as the current
    // record goods.
    m_page->SetRecordOpener([&](const QString& goodsId) { opened = goodsId; });
    m_page->CellClicked(0, CompetitorRow::kRecords);
    EXPECT_EQ(opened, QStringLiteral("880102"));
    EXPECT_EQ(m_page->monitor().CurrentRecordGoods(), "880102");

    QStringList messages;
    // A goods id with no samples opens no window: Open returns nullptr and sends "无记录或请重试".
    EXPECT_EQ(
        SalesRecordWindow::Open(QStringLiteral("880103"), nullptr, [&](const QString& text) { messages << text; }),
        nullptr);
    EXPECT_EQ(messages, QStringList { QStringLiteral("无记录或请重试") });

    std::unique_ptr<SalesRecordWindow> window(SalesRecordWindow::Open(QStringLiteral("880102")));
    ASSERT_NE(window, nullptr);
    // The unique_ptr owns the window, so delete-on-close is turned off to avoid a second delete.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("监控记录-宝贝id：880102----只统计软件挂机监控到的数据"));
    EXPECT_EQ(window->tabs()->currentIndex(), 1);
    EXPECT_EQ(window->detailList()->RowCount(), 4);
    // 4 is 1003 minus 999, the sales added between the first two samples.
    EXPECT_EQ(window->detailList()->Cell(1, 5), QStringLiteral("4"));
    EXPECT_EQ(window->dailyList()->RowCount(), 2);
    // 20 matches 1030 minus 1010, the growth within 2026-03-06.
    EXPECT_EQ(window->dailyList()->Cell(1, 7), QStringLiteral("20"));
    EXPECT_TRUE(window->optionText().contains(QStringLiteral(R"("legend":{"data":["新增销量","价格"]})")));
    SaveScreenshot(window.get(), "sales-record-detail");
    window->tabs()->setCurrentIndex(2);
    SaveScreenshot(window.get(), "sales-record-daily");
    window->tabs()->setCurrentIndex(0);
    // The web view exists once the chart tab, index 0, is shown.
    ASSERT_NE(window->webView(), nullptr);
    // The chart is waited for only when screenshots are being saved.
    if (!qEnvironmentVariable("SHANGQUE_SCREENSHOT_DIR").isEmpty()) {
        WaitUntil([] { return false; }, 3000); // let the chart draw
        SaveScreenshot(window.get(), "sales-record-chart");
    }
}

TEST_F(CompetitorPageTest, TwoRecordWindowsEachShowTheirOwnChart)
{
    {
        SalesSampleStore store(m_page->monitor().paths().database);
        ASSERT_TRUE(store.OpenExisting());
        ASSERT_TRUE(store.Insert({ "2026-03-05 10:00:00", "999", "880102", "19.9" }));
        ASSERT_TRUE(store.Insert({ "2026-03-05 10:00:00", "50", "880103", "12.9" }));
    }
    std::vector<QUrl> opened;
    SetShellOpener([&](const QUrl& url) {
        opened.push_back(url);
        return true;
    });
    std::unique_ptr<SalesRecordWindow> first(SalesRecordWindow::Open(QStringLiteral("880102")));
    std::unique_ptr<SalesRecordWindow> second(SalesRecordWindow::Open(QStringLiteral("880103")));
    ASSERT_TRUE(first && second);
    first->setAttribute(Qt::WA_DeleteOnClose, false);
    second->setAttribute(Qt::WA_DeleteOnClose, false);
    EXPECT_EQ(first->detailList()->Cell(0, 3), QStringLiteral("19.9")); // the price as stored
    EXPECT_EQ(first->dailyList()->Cell(0, 3), QStringLiteral("19.9"));

    // The first window shows its chart only now, after the second window has written its own. It
    // must still load its own file, holding only 880102 and its stored price.
    first->tabs()->setCurrentIndex(0); // after the second window wrote its chart
    ASSERT_NE(first->webView(), nullptr);
    ASSERT_TRUE(WaitUntil([&] { return !first->webView()->url().isEmpty(); }));
    EXPECT_EQ(first->webView()->url().toLocalFile(), first->ChartFile());
    const std::string page = ReadFileBytes(first->ChartFile().toStdString());
    EXPECT_NE(page.find("880102"), std::string::npos);
    EXPECT_EQ(page.find("880103"), std::string::npos);
    EXPECT_NE(page.find("[19.9]"), std::string::npos);
    first->OpenInBrowser();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].toLocalFile(), first->ChartFile());
    // The opener is reset here, while the local vector it captured is still alive.
    SetShellOpener({});
}

TEST_F(CompetitorPageTest, ShopGoodsWindowListsIdsAndKeepsItsBoxes)
{
    QStringList messages;
    auto window = std::make_unique<ShopGoodsWindow>(m_context);
    window->SetMessageSink([&](const QString& text) { messages << text; });
    // An empty shop id is refused with a message and no request.
    window->queryButton()->click();
    EXPECT_EQ(messages.value(0), QStringLiteral("请先填店铺id"));

    window->shopIdBox()->setText(QString::fromUtf8(sim_shop::kSmallShopId));
    window->queryButton()->click();
    EXPECT_FALSE(window->queryButton()->isEnabled()); // off the UI thread meanwhile
    ASSERT_TRUE(WaitUntil([&] { return window->queryButton()->isEnabled(); }));
    EXPECT_EQ(window->goodsIdBox()->toPlainText(), QStringLiteral("300701\n300702\n300703"));
    EXPECT_EQ(window->statusLine()->text(), QStringLiteral("共3个宝贝"));
    SaveScreenshot(window.get(), "shop-goods-window");

    // a refusal keeps the box and says why in red
    sim().SetFault("/v2/mall", RefusalCases()[1].fault);
    window->queryButton()->click();
    ASSERT_TRUE(WaitUntil([&] { return window->queryButton()->isEnabled(); }));
    EXPECT_EQ(window->goodsIdBox()->toPlainText(), QStringLiteral("300701\n300702\n300703"));
    EXPECT_EQ(window->statusLine()->text(), QStringLiteral("查询失败：平台拒绝：访问太频繁，请稍后再试"));
    EXPECT_TRUE(window->statusLine()->styleSheet().contains(QStringLiteral("red")));
    // The count is still 1, the earlier empty-id message: the failure is reported only in the red
    // status line.
    EXPECT_EQ(messages.size(), 1); // the red line says it once: no box on top
    sim().ClearFaults();
    window->shopIdBox()->setText(QString::fromUtf8(sim_shop::kBigShopId));
    window->queryButton()->click();
    ASSERT_TRUE(WaitUntil([&] { return window->queryButton()->isEnabled(); }));
    // The list is capped at 500 ids, and the status line names the shop's total of 650.
    EXPECT_EQ(window->goodsIdBox()->toPlainText().split(QLatin1Char('\n')).size(), 500);
    EXPECT_EQ(window->statusLine()->text(), QStringLiteral("只显示前500个宝贝（店铺共650个）"));
    // Querying the small shop again leaves its data in the boxes when the window is destroyed and
    // saves them.
    window->shopIdBox()->setText(QString::fromUtf8(sim_shop::kSmallShopId));
    window->queryButton()->click();
    ASSERT_TRUE(WaitUntil([&] { return window->queryButton()->isEnabled(); }));
    window.reset(); // closing saves the boxes

    window = std::make_unique<ShopGoodsWindow>(m_context);
    window->SetMessageSink([&](const QString& text) { messages << text; });
    // The new window restores both boxes from the saved values.
    EXPECT_EQ(window->shopIdBox()->text(), QString::fromUtf8(sim_shop::kSmallShopId));
    EXPECT_EQ(window->goodsIdBox()->toPlainText(), QStringLiteral("300701\n300702\n300703"));

    window->shopIdBox()->setText(QString::fromUtf8(sim_shop::kRejectedShopId));
    window->queryButton()->click();
    ASSERT_TRUE(WaitUntil([&] { return window->queryButton()->isEnabled(); }));
    // A rejected shop id gives a message and empties the goods box.
    EXPECT_EQ(messages.last(), QStringLiteral("店铺ID填写错误"));
    EXPECT_TRUE(window->goodsIdBox()->toPlainText().isEmpty());
}

} // namespace
} // namespace shangque::test
