// The tabs "订单管理 一键空包", "物流监控" (with its captcha window) and "店铺数据" against the simulator:
// rows arrive, buttons come back after every run, failures are messages and never results.
#include "BackendPagesFixture.h"

#include "SimOrders.h"
#include "SimParcel.h"
#include "backend/OrderPage.h"
#include "backend/ParcelPage.h"
#include "backend/ParcelTracker.h"
#include "backend/ShopDataHistoryWindow.h"
#include "backend/ShopDataPage.h"
#include "SimShopData.h"
#include "backend/TrackingCaptchaWindow.h"
#include "widgets/ReportList.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace shangque::test {
namespace {

TEST_F(BackendPageTest, OrderPageListsTicksAndGivesTheButtonBack)
{
    // The shared simulator keeps its order setup between tests, hence the Reset at the end.
    SimOrders::Of(sim()).SetOrderCount(5);
    OrderPage page(m_context);
    page.SetMessageSink([this](const QString& text) { messages << text; });

    page.FetchPendingOrders(); // not logged in: nothing is sent
    EXPECT_EQ(messages, QStringList { "请先登录" });
    EXPECT_TRUE(sim().Requests().empty());

    LogIn();
    messages.clear();
    page.FetchPendingOrders();
    // The fetch button is disabled as soon as the run starts and comes back only when it ends.
    EXPECT_FALSE(page.fetchButton()->isEnabled());
    ASSERT_TRUE(WaitUntil([&] { return page.fetchButton()->isEnabled(); }));
    // Order 4's failed detail is counted in the closing message, while all five orders still
    // become rows.
    EXPECT_EQ(messages, QStringList { "完成，共 5 单（1 单详情查询失败）" });
    ASSERT_EQ(page.list()->RowCount(), 5);
    EXPECT_EQ(page.list()->Cell(0, 5), QString::fromStdString(SimOrders::OrderSn(1)));
    // order 4's detail could not be read: its cells say so (and the export writes them so)
    EXPECT_EQ(page.list()->Cell(3, 5), QString::fromStdString(SimOrders::OrderSn(4)));
    EXPECT_EQ(page.list()->Cell(3, 8), "查询失败");
    EXPECT_EQ(page.list()->Cell(3, 2), "查询失败");
    // A finished fetch ticks select-all, which checks every row.
    EXPECT_TRUE(page.selectAllBox()->isChecked());
    EXPECT_EQ(page.list()->CheckedRows().size(), 5);

    // When order 2 itself fails, the run ends with a message naming that order and the platform's
    // reason. Only one row stays, and select-all is cleared.
    SimOrders::Of(sim()).SetFailingOrder(2);
    messages.clear();
    page.FetchPendingOrders();
    ASSERT_TRUE(WaitUntil([&] { return page.fetchButton()->isEnabled(); }));
    EXPECT_EQ(messages,
        QStringList { QString::fromStdString("获取失败。订单 " + SimOrders::OrderSn(2) + "：平台拒绝：订单不存在") });
    EXPECT_EQ(page.list()->RowCount(), 1);
    EXPECT_FALSE(page.selectAllBox()->isChecked());
    SimOrders::Of(sim()).Reset();
}

TEST_F(BackendPageTest, OrderStopEndsTheRunAndKeepsTheRows)
{
    // 500 orders make the run long enough to stop it midway.
    SimOrders::Of(sim()).SetOrderCount(500);
    OrderPage page(m_context);
    page.SetMessageSink([this](const QString& text) { messages << text; });
    LogIn();
    EXPECT_FALSE(page.stopButton()->isEnabled());
    page.FetchPendingOrders();
    EXPECT_TRUE(page.stopButton()->isEnabled());
    ASSERT_TRUE(WaitUntil([&] { return page.list()->RowCount() >= 3; }));
    // Stopping gives the buttons back at once and reports how many rows it kept.
    page.StopFetch();
    EXPECT_TRUE(page.fetchButton()->isEnabled());
    EXPECT_FALSE(page.stopButton()->isEnabled());
    const int kept = page.list()->RowCount();
    EXPECT_GE(kept, 3);
    EXPECT_LT(kept, 500);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], QStringLiteral("已停止，列表保留已读到的 %1 单").arg(kept));
    // The request count at the stop bounds what follows: at most one detail request already under
    // way may still reach the simulator.
    const auto sent = sim().RequestsTo("/mars/shop/orderDetail").size();
    for (int i = 0; i < 20; ++i) // nothing of the stopped run arrives after it
        QApplication::processEvents();
    EXPECT_EQ(page.list()->RowCount(), kept);
    EXPECT_LE(sim().RequestsTo("/mars/shop/orderDetail").size(), sent + 1);
    SimOrders::Of(sim()).Reset();
}

TEST_F(BackendPageTest, ParcelPageWaitsForTheCaptchaWindow)
{
    SimParcel::Of(sim()).Reset();
    ParcelPage page(m_context);
    page.SetMessageSink([this](const QString& text) { messages << text; });
    // The input has a prefixed number and a duplicate. Once the captcha window has its token, the
    // box holds the numbers without "YT" and without the duplicate, and the label counts two.
    page.numbersBox()->setPlainText("YT99991234562\n7700112231\n7700112231");
    page.RunParcelLookup();
    ASSERT_TRUE(WaitUntil([&] { return page.captchaWindow() != nullptr; }));
    TrackingCaptchaWindow* window = page.captchaWindow();
    EXPECT_EQ(window->windowTitle(), "物流查询需验证码");
    ASSERT_TRUE(WaitUntil([&] { return !window->token().empty(); }));
    EXPECT_EQ(page.numbersBox()->toPlainText(), "99991234562\n7700112231");
    EXPECT_EQ(page.countLabel()->text(), "本次共查2个单号");

    // A wrong captcha text is refused with a message, and the window stays open for another try.
    window->textBox()->setText("1111");
    window->SubmitTrackingCaptcha();
    ASSERT_TRUE(WaitUntil([&] { return !messages.isEmpty(); }));
    EXPECT_EQ(messages, QStringList { "校验失败，请重新输入" });
    EXPECT_TRUE(page.captchaWindow() != nullptr);

    // The right text closes the window, and the lookup runs on to its rows and "完成".
    window->textBox()->setText(SimParcel::kCaptchaText);
    window->SubmitTrackingCaptcha();
    ASSERT_TRUE(WaitUntil([&] { return page.queryButton()->isEnabled(); }));
    EXPECT_EQ(page.captchaWindow(), nullptr);
    ASSERT_EQ(page.list()->RowCount(), 2);
    EXPECT_EQ(page.list()->Cell(0, 1), "签");
    EXPECT_EQ(page.list()->Cell(1, 4), "2025-12-11 04:53:20"); // one record: it is the latest one
    EXPECT_EQ(page.list()->Cell(1, 5), "商家已发货，揽收成功");
    EXPECT_EQ(messages.last(), "完成");
}

TEST_F(BackendPageTest, ParcelStopClosesTheCaptchaWindowAndTheRefusalGivesTheButtonBack)
{
    SimParcel::Of(sim()).Reset();
    ParcelPage page(m_context);
    page.SetMessageSink([this](const QString& text) { messages << text; });
    page.numbersBox()->setPlainText("99990000003");
    page.RunParcelLookup();
    ASSERT_TRUE(WaitUntil([&] { return page.captchaWindow() != nullptr; }));
    // Stopping while the captcha window waits gives the button back at once; the window closes
    // afterwards.
    page.StopLookup();
    EXPECT_TRUE(page.queryButton()->isEnabled());
    ASSERT_TRUE(WaitUntil([&] { return page.captchaWindow() == nullptr; }));
    QApplication::processEvents();
    // the number that waited for the captcha was never looked up
    ASSERT_EQ(page.list()->RowCount(), 1);
    EXPECT_EQ(page.list()->Cell(0, 2), "99990000003");
    // The waiting number still gets a row, marked as failed for the captcha.
    EXPECT_EQ(page.list()->Cell(0, 4), "查询失败（验证码未通过）");

    QString many;
    // 1001 numbers are over the limit. The refusal is the only message, so the stop above added
    // none.
    for (int i = 0; i < 1001; ++i)
        many += QString::number(5500000000LL + i) + "\n";
    page.numbersBox()->setPlainText(many);
    page.RunParcelLookup();
    ASSERT_TRUE(WaitUntil([&] { return page.queryButton()->isEnabled(); }));
    EXPECT_EQ(messages, QStringList { ParcelTracker::kTooManyMessage });
}

// Header clicks: numbers as numbers, times as times, texts as texts; shop data dates newest first.
TEST_F(BackendPageTest, ListsSortEachColumnByWhatItHolds)
{
    ParcelPage parcels(m_context);
    // Column 0 gets "10", "9" and "100", and column 2 the same with "0" appended. Column 4 gets a
    // December date whose day is 1 followed by the number's first digit: 11, 19 and 11.
    for (const char* n : { "10", "9", "100" })
        parcels.list()->AppendRow({ n, "", QString(n) + "0", "", QString("2025-12-1%1 08:00:00").arg(n[0]), "", "", "" });
    // Numeric sorting gives 9, 10, 100, where text sorting would give 10, 100, 9.
    parcels.list()->SortByColumn(0);
    EXPECT_EQ((QStringList { parcels.list()->Cell(0, 0), parcels.list()->Cell(1, 0), parcels.list()->Cell(2, 0) }),
        (QStringList { "9", "10", "100" }));
    parcels.list()->SortByColumn(2);
    // "90" is the smallest of 100, 90 and 1000.
    EXPECT_EQ(parcels.list()->Cell(0, 2), "90");
    parcels.list()->SortByColumn(4);
    EXPECT_EQ(parcels.list()->Cell(0, 4), "2025-12-11 08:00:00");

    ShopDataPage shop(m_context);
    for (const char* date : { "2026-12-09", "2026-12-12", "2026-12-10" })
        shop.list()->AppendRow({ "1", "990001", "宝贝", "1", "1", "1", "1", "1", date });
    shop.list()->SortByColumn(8);
    EXPECT_EQ(shop.list()->Cell(0, 8), "2026-12-12");
    EXPECT_EQ(shop.list()->Cell(2, 8), "2026-12-09");
}

TEST_F(BackendPageTest, ShopDataReadsReplacesAndReportsAnExpiredLogin)
{
    ShopDataPage page(m_context);
    page.SetMessageSink([this](const QString& text) { messages << text; });
    // Without a login, the read is refused with a message.
    page.ReadYesterdayData();
    EXPECT_EQ(messages, QStringList { "请先登录拼多多" });

    LogIn();
    for (int round = 0; round < 2; ++round) { // reading twice replaces the list
        messages.clear();
        page.ReadYesterdayData();
        ASSERT_TRUE(WaitUntil([&] { return page.readButton()->isEnabled(); }));
        EXPECT_EQ(messages, QStringList { "完成" });
        // The second round still has 100 rows, not 200, so a read replaces the list.
        EXPECT_EQ(page.list()->RowCount(), 100);
    }
    EXPECT_EQ(page.list()->Cell(0, 4), "7");

    // The simulator treats this cookie as an expired login: the read fails with the platform's
    // message and leaves the list empty.
    m_context.session->StoreCookieText("PASS_ID=expired");
    messages.clear();
    page.ReadYesterdayData();
    ASSERT_TRUE(WaitUntil([&] { return page.readButton()->isEnabled(); }));
    EXPECT_EQ(messages, QStringList { "获取失败。平台拒绝：会话已过期，请重新登录" });
    EXPECT_EQ(page.list()->RowCount(), 0);
}

TEST_F(BackendPageTest, ShopDataHistoryShowsTheStoredDaysOfAGoodsItem)
{
    SimShopData::Of(sim()).Reset();
    ShopDataPage page(m_context);
    page.SetMessageSink([this](const QString& text) { messages << text; });
    LogIn();
    // Two reads under different statistics dates store two days for each goods item.
    for (const char* date : { "2026-12-12", "2026-12-13" }) {
        SimShopData::Of(sim()).SetStatDate(date);
        page.ReadYesterdayData();
        ASSERT_TRUE(WaitUntil([&] { return page.readButton()->isEnabled(); }));
    }
    EXPECT_EQ(messages, (QStringList { "完成", "完成" }));
    page.OpenHistory();
    ShopDataHistoryWindow* window = page.historyWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->goodsBox()->count(), 100);
    // Reload with row 1's goods id, "990002", selects that id in the goods box and lists its two
    // stored days in date order.
    window->Reload(page.list()->Cell(1, 1)); // as when that row is selected
    EXPECT_EQ(window->goodsBox()->currentData().toString(), "990002");
    ASSERT_EQ(window->list()->RowCount(), 2);
    EXPECT_EQ(window->list()->Cell(0, 0), "2026-12-12");
    EXPECT_EQ(window->list()->Cell(1, 0), "2026-12-13");
    // Resetting the shared simulator keeps its dates from reaching later tests.
    window->close();
    SimShopData::Of(sim()).Reset();
}

} // namespace
} // namespace shangque::test
