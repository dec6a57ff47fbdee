// The tab "数据化选词": the login check, category boxes loaded when they open, a query appending its rows
// and the numeric header sort.
#include "BackendWindowFixture.h"

#include "backend/HotWordPage.h"
#include "ranking/CategoryComboBox.h"
#include "web/LoginStrip.h"
#include "widgets/ReportList.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

namespace shangque::test {
namespace {

class HotWordPageTest : public BackendWindowTest { };

TEST_F(HotWordPageTest, FillsTheBoxesQueriesAndSortsByNumber)
{
    HotWordPage page(m_context);
    page.resize(980, 640);
    page.SetMessageSink([this](const QString& text) { messages << text; });
    page.wordsBox()->setPlainText(QStringLiteral("夏季"));
    page.StartQuery();
    EXPECT_EQ(messages, QStringList { QStringLiteral("请先登录拼多多") });
    page.loginStrip()->label()->clear(); // neither "未登录" nor the login text: still no query
    page.StartQuery();
    EXPECT_EQ(messages, QStringList(2, QStringLiteral("请先登录拼多多")));
    EXPECT_TRUE(sim().RequestsTo("/saturn/hot/word/searchBy/category").empty());

    page.loginStrip()->label()->setText(QStringLiteral("登录成功"));
    page.wordsBox()->clear();
    messages.clear();
    page.StartQuery();
    EXPECT_EQ(messages, QStringList { QStringLiteral("请至少选择一个分类或填一个关键词") });

    page.levelBox(1)->showPopup(); // the list is loaded off the UI thread, then shown
    ASSERT_TRUE(WaitUntil([&] { return page.levelBox(1)->count() == 3; }));
    page.levelBox(1)->setCurrentIndex(0);
    page.levelBox(2)->showPopup();
    ASSERT_TRUE(WaitUntil([&] { return page.levelBox(2)->count() == 2; }));
    page.levelBox(2)->setCurrentIndex(0);
    EXPECT_EQ(page.levelBox(2)->currentText(), QStringLiteral("连衣裙"));
    page.levelBox(1)->showPopup(); // a higher box refilled: the lower ones are emptied
    ASSERT_TRUE(WaitUntil([&] { return page.levelBox(2)->count() == 0; }));
    page.levelBox(1)->hidePopup();
    page.levelBox(1)->setCurrentIndex(0);
    page.levelBox(2)->showPopup();
    ASSERT_TRUE(WaitUntil([&] { return page.levelBox(2)->count() == 2; }));
    page.levelBox(2)->hidePopup();
    emit page.levelBox(1)->activated(1); // another level-1 choice: level 2 no longer belongs to it
    EXPECT_EQ(page.levelBox(2)->count(), 0);
    page.levelBox(1)->setCurrentIndex(0);

    messages.clear();
    page.wordsBox()->setPlainText(QStringLiteral("夏季\n大码"));
    page.yesterdayButton()->setChecked(true);
    page.StartQuery();
    ASSERT_TRUE(WaitUntil([&] { return !messages.isEmpty(); }));
    EXPECT_EQ(messages, QStringList { QStringLiteral("完成") });
    ReportList* list = page.list();
    ASSERT_EQ(list->RowCount(), 10);
    EXPECT_EQ(list->Cell(0, 1), QStringLiteral("夏季"));
    EXPECT_EQ(list->Cell(9, 0), QStringLiteral("10"));
    EXPECT_NE(sim().RequestsTo("/saturn/hot/word/searchBy/category")[0].body.find(R"("days":"1")"), std::string::npos);

    list->SortByColumn(3); // 商品数量指数: numbers from large to small (700 above 64, not below it as text)
    EXPECT_EQ(list->Cell(0, 3), QStringLiteral("700"));
    EXPECT_EQ(list->Cell(2, 3), QStringLiteral("300"));
    SaveScreenshot(&page, QStringLiteral("hot_words_tab"));

    sim().SetFault("/saturn/hot/word/searchBy/category", Fault(SimFaultKind::Http500));
    messages.clear();
    page.StartQuery();
    ASSERT_TRUE(WaitUntil([&] { return !messages.isEmpty(); }));
    EXPECT_EQ(messages, QStringList { QStringLiteral("服务器返回错误 500") });
    EXPECT_EQ(page.statusLine()->text(), QStringLiteral("服务器返回错误 500")); // stays in view, in red
    EXPECT_EQ(list->RowCount(), 10);
}

} // namespace
} // namespace shangque::test
