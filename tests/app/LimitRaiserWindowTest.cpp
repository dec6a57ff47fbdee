// The limit-raising window: the tables when it opens, the checks of "开始", a run with its button states,
// "停止" and closing the window.
#include "BackendWindowFixture.h"

#include "backend/LimitRaiser.h"
#include "backend/LimitRaiserWindow.h"
#include "notify/AppNotifier.h"
#include "widgets/ReportList.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

namespace shangque::test {
namespace {

class LimitRaiserWindowTest : public BackendWindowTest { };

TEST_F(LimitRaiserWindowTest, RunsStopsAndNeverStartsTwice)
{
    LimitRaiserWindow* window = LimitRaiserWindow::Open(m_context, nullptr);
    ASSERT_EQ(LimitRaiserWindow::Open(m_context, nullptr), window); // one window per program
    window->SetMessageSink([this](const QString& text) { messages << text; });
    QSignalSpy running(window, &LimitRaiserWindow::runningChanged);
    ASSERT_TRUE(WaitUntil([&] { return window->table(0)->RowCount() == 3 && window->table(1)->RowCount() == 2; }));
    EXPECT_EQ(window->table(0)->Cell(0, 1), QStringLiteral("夏季连衣裙-搜索"));
    EXPECT_EQ(window->intervalBox()->text(), QStringLiteral("300"));

    window->StartRun();
    EXPECT_EQ(messages, QStringList { QStringLiteral("请填写时间和价格") });
    window->amountBox()->setText(QStringLiteral("50"));
    window->StartRun();
    EXPECT_EQ(messages.last(), QStringLiteral("请至少勾选一个推广类型"));
    EXPECT_TRUE(SimPlanTables::Of(sim()).Edits().empty());

    window->searchBox()->setChecked(true);
    window->StartRun();
    EXPECT_FALSE(window->startButton()->isEnabled());
    EXPECT_EQ(window->startButton()->text(), QStringLiteral("运行中"));
    ASSERT_EQ(running.count(), 1);
    ASSERT_TRUE(WaitUntil([&] { return !window->statusLabel()->text().isEmpty(); }));
    EXPECT_EQ(SimPlanTables::Of(sim()).Edits().size(), 3u);
    EXPECT_EQ(window->table(0)->Cell(0, 3), QStringLiteral("173.456")); // the new limits are shown
    SaveScreenshot(window, QStringLiteral("limit_raiser_window"));

    window->StopRun(); // the 300-second wait ends at once
    ASSERT_TRUE(WaitUntil([&] { return window->startButton()->isEnabled(); }));
    EXPECT_EQ(window->startButton()->text(), QStringLiteral("开始"));
    EXPECT_EQ(running.count(), 2);
    EXPECT_FALSE(window->raiser().LoopRunning());

    // a refused write ends the run with the platform's text, and the window is ready to start again
    SimPlanTables::Of(sim()).SetRefusal("余额不足");
    messages.clear();
    window->StartRun();
    ASSERT_TRUE(WaitUntil([&] { return window->startButton()->isEnabled(); }));
    EXPECT_EQ(messages, QStringList { QStringLiteral("搜索推广：余额不足") });
    EXPECT_TRUE(window->statusLabel()->text().contains(QStringLiteral("已修改 0 个计划")));
    SimPlanTables::Of(sim()).SetRefusal("");

    // closing the window (not hiding it) ends a run
    window->StartRun();
    ASSERT_TRUE(window->Running());
    window->close();
    ASSERT_TRUE(WaitUntil([&] { return !window->Running(); }));
    EXPECT_EQ(LimitRaiserWindow::Existing(), window);
    delete window;
}

TEST_F(LimitRaiserWindowTest, TheAmountIsTakenWhenEditingEndsAndAStoppedRunIsAlerted)
{
    LimitRaiserWindow* window = LimitRaiserWindow::Open(m_context, nullptr);
    window->SetMessageSink([this](const QString& text) { messages << text; });
    ASSERT_TRUE(WaitUntil([&] { return window->table(0)->RowCount() == 3; }));
    window->searchBox()->setChecked(true);
    window->amountBox()->setText(QStringLiteral("0"));
    window->StartRun();
    EXPECT_EQ(messages.last(), QStringLiteral("请填写正确的限额")); // 0 would stop every plan at once
    EXPECT_FALSE(window->Running());

    // "50" → "30" passes through "3": a pass never sees it, only the amount whose editing ended
    window->amountBox()->setText(QStringLiteral("50"));
    emit window->amountBox()->editingFinished();
    window->amountBox()->setText(QStringLiteral("3"));
    EXPECT_EQ(window->raiser().Input().amount_text, "50");
    window->amountBox()->setText(QStringLiteral("30"));
    emit window->amountBox()->editingFinished();
    EXPECT_EQ(window->raiser().Input().amount_text, "30");
    window->ceilingBox()->setText(QStringLiteral("150"));
    emit window->ceilingBox()->editingFinished();
    window->neverLowerBox()->setChecked(true);
    EXPECT_EQ(window->raiser().Input().ceiling_text, "150");
    EXPECT_TRUE(window->raiser().Input().never_lower);

    // a run that stops on its own tells the merchant wherever the alerts go
    window->ceilingBox()->clear();
    emit window->ceilingBox()->editingFinished();
    window->neverLowerBox()->setChecked(false);
    AppNotifier& notifier = AppNotifier::Of(m_context);
    notifier.SetDesktopMessagesForTesting(true);
    SimPlanTables::Of(sim()).SetRefusal("余额不足");
    window->StartRun();
    ASSERT_TRUE(WaitUntil([&] { return !window->Running(); }));
    EXPECT_EQ(messages.last(), QStringLiteral("搜索推广：余额不足"));
    EXPECT_TRUE(WaitUntil([&] { return notifier.DesktopMessagesShown().contains(QStringLiteral("自动加价已停止")); }));
    SimPlanTables::Of(sim()).SetRefusal("");
    SaveScreenshot(window, QStringLiteral("limit_raiser_window_options"));
    window->close();
    delete window;
}

} // namespace
} // namespace shangque::test
