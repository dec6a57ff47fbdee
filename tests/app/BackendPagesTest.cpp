// The tabs "订单管理 一键空包", "物流监控" (with its captcha window) and "店铺数据" against the simulator:
// rows arrive, buttons come back after every run, failures are messages and never results.
#include "BackendPagesFixture.h"

#include "SimOrders.h"
#include "SimParcel.h"
#include "backend/OrderPage.h"
#include "backend/ParcelPage.h"
#include "backend/ParcelTracker.h"
#include "backend/ShopDataPage.h"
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
    SimOrders::Of(sim()).SetOrderCount(5);
    OrderPage page(m_context);
    page.SetMessageSink([this](const QString& text) { messages << text; });

    page.FetchPendingOrders(); // not logged in: nothing is sent
    EXPECT_EQ(messages, QStringList { "请先登录" });
    EXPECT_TRUE(sim().Requests().empty());

    LogIn();
    messages.clear();
    page.FetchPendingOrders();
    EXPECT_FALSE(page.fetchButton()->isEnabled());
    ASSERT_TRUE(WaitUntil([&] { return page.fetchButton()->isEnabled(); }));
    EXPECT_EQ(messages, QStringList { "完成，共 5 单" });
    ASSERT_EQ(page.list()->RowCount(), 5);
    EXPECT_EQ(page.list()->Cell(0, 5), QString::fromStdString(SimOrders::OrderSn(1)));
    EXPECT_TRUE(page.selectAllBox()->isChecked());
    EXPECT_EQ(page.list()->CheckedRows().size(), 5);

    SimOrders::Of(sim()).SetFailingOrder(2);
    messages.clear();
    page.FetchPendingOrders();
    ASSERT_TRUE(WaitUntil([&] { return page.fetchButton()->isEnabled(); }));
    EXPECT_EQ(messages, QStringList { "获取失败。" });
    EXPECT_EQ(page.list()->RowCount(), 1);
    EXPECT_FALSE(page.selectAllBox()->isChecked());
    SimOrders::Of(sim()).Reset();
}

TEST_F(BackendPageTest, ParcelPageWaitsForTheCaptchaWindow)
{
    SimParcel::Of(sim()).Reset();
    ParcelPage page(m_context);
    page.SetMessageSink([this](const QString& text) { messages << text; });
    page.numbersBox()->setPlainText("YT99991234562\n7700112231\n7700112231");
    page.RunParcelLookup();
    ASSERT_TRUE(WaitUntil([&] { return page.captchaWindow() != nullptr; }));
    TrackingCaptchaWindow* window = page.captchaWindow();
    EXPECT_EQ(window->windowTitle(), "物流查询需验证码");
    ASSERT_TRUE(WaitUntil([&] { return !window->token().empty(); }));
    EXPECT_EQ(page.numbersBox()->toPlainText(), "99991234562\n7700112231");
    EXPECT_EQ(page.countLabel()->text(), "本次共查2个单号");

    window->textBox()->setText("1111");
    window->SubmitTrackingCaptcha();
    ASSERT_TRUE(WaitUntil([&] { return !messages.isEmpty(); }));
    EXPECT_EQ(messages, QStringList { "校验失败，请重新输入" });
    EXPECT_TRUE(page.captchaWindow() != nullptr);

    window->textBox()->setText(SimParcel::kCaptchaText);
    window->SubmitTrackingCaptcha();
    ASSERT_TRUE(WaitUntil([&] { return page.queryButton()->isEnabled(); }));
    EXPECT_EQ(page.captchaWindow(), nullptr);
    ASSERT_EQ(page.list()->RowCount(), 2);
    EXPECT_EQ(page.list()->Cell(0, 1), "签");
    EXPECT_EQ(page.list()->Cell(1, 4), ""); // one record: no latest time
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
    page.StopLookup();
    EXPECT_TRUE(page.queryButton()->isEnabled());
    ASSERT_TRUE(WaitUntil([&] { return page.captchaWindow() == nullptr; }));
    QApplication::processEvents();
    EXPECT_EQ(page.list()->RowCount(), 0);

    QString many;
    for (int i = 0; i < 1001; ++i)
        many += QString::number(5500000000LL + i) + "\n";
    page.numbersBox()->setPlainText(many);
    page.RunParcelLookup();
    ASSERT_TRUE(WaitUntil([&] { return page.queryButton()->isEnabled(); }));
    EXPECT_EQ(messages, QStringList { ParcelTracker::kTooManyMessage });
}

TEST_F(BackendPageTest, ShopDataReadsReplacesAndReportsAnExpiredLogin)
{
    ShopDataPage page(m_context);
    page.SetMessageSink([this](const QString& text) { messages << text; });
    page.ReadYesterdayData();
    EXPECT_EQ(messages, QStringList { "请先登录拼多多" });

    LogIn();
    for (int round = 0; round < 2; ++round) { // reading twice replaces the list
        messages.clear();
        page.ReadYesterdayData();
        ASSERT_TRUE(WaitUntil([&] { return page.readButton()->isEnabled(); }));
        EXPECT_EQ(messages, QStringList { "完成" });
        EXPECT_EQ(page.list()->RowCount(), 100);
    }
    EXPECT_EQ(page.list()->Cell(0, 4), "7");

    m_context.session->StoreCookieText("PASS_ID=expired");
    messages.clear();
    page.ReadYesterdayData();
    ASSERT_TRUE(WaitUntil([&] { return page.readButton()->isEnabled(); }));
    EXPECT_EQ(messages, QStringList { "会话已过期，请重新登录" });
    EXPECT_EQ(page.list()->RowCount(), 0);
}

} // namespace
} // namespace shangque::test
