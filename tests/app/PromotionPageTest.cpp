// The tab "直通车管理" against the simulator: plans, figures and limits, the goods grid, the keyword list
// with in-cell bids, and the rules that keep every keyword write on the goods item the list belongs to.
#include "CategoryRankPageFixture.h"
#include "SimPlanTables.h"
#include "SimPromotion.h"

#include "backend/FailedKeywordsWindow.h"
#include "backend/JournalWindow.h"
#include "backend/PromotionPage.h"
#include "frame/LoginLabels.h"
#include "web/LoginStrip.h"
#include "widgets/ImageGrid.h"
#include "widgets/InPlaceCellEditor.h"
#include "widgets/ReportList.h"

#include <gmock/gmock.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTabWidget>

namespace shangque::test {
namespace {

class PromotionPageTest : public AppSimTest {
protected:
    // The page talks to these simulator hosts, so the merchant, search, public and mobile web
    // endpoints must all be served for plans, keywords and rank checks to answer.
    std::vector<std::string> SimHostKeys() const override
    {
        return { "merchant", "search_api", "public_api", "mobile_web" };
    }
    void SetUp() override
    {
        // Promotion data and plan tables are reset on every test, so keyword lists, bids, limits
        // and recorded writes start from the same seed each time.
        AppSimTest::SetUp();
        promotion().Reset();
        SimPlanTables::Of(sim()).Reset();
        // A fresh page is built per test from the fixture context; it is not logged in until
        // LogIn() runs.
        page = std::make_unique<PromotionPage>(m_context);
        page->resize(960, 620);
        // Every message the page would show lands in `messages`, so tests can assert both the text
        // and the order of messages.
        page->SetMessageSink([this](const QString& text) { messages << text; });
        // Each confirmation the page asks is recorded in `questions` and answered with `answer`;
        // setting `answer` to false makes every following confirmation decline.
        page->SetQuestionSink([this](const QString& text) {
            questions << text;
            return answer;
        });
    }
    void TearDown() override
    {
        // The page is released first, before the session logs out and the base fixture tears down
        // the context it was built from.
        page.reset();
        m_context.session->Logout();
        AppSimTest::TearDown();
    }

    // This is a shortcut to the promotion state inside the shared simulator; writes and keyword
    // lists are read back through it.
    static SimPromotion& promotion() { return SimPromotion::Of(sim()); }

    void LogIn()
    {
        // The simulator login is stored before the session labels change, and the wait holds until
        // the page's login strip reports a login.
        StoreSimLogin();
        m_context.session->SetLabels("登录成功");
        // An ASSERT inside a helper only ends the helper, not the calling test; the caller's later
        // ASSERT_TRUE waits are what stop a test after a failed login.
        ASSERT_TRUE(WaitUntil([&] { return page->loginStrip()->LoggedIn(); }));
    }
    void Settle()
    {
        // Settle waits for the page to report Idle, so no load or write started by one step is
        // still running when the next step checks or changes state.
        ASSERT_TRUE(WaitUntil([&] { return page->Idle(); }));
    }

    // Logged in, plans read, the plan clicked, the goods row chosen and its keywords shown.
    void OpenKeywords(int planRow, int goodsRow)
    {
        // Plan row 1 is plan 1001 in these tests, whose two goods rows are 880001 and 880002.
        LogIn();
        page->ReadSearchPlans();
        // Three search plans come back from the simulator, so a count of 3 means the read has
        // finished.
        ASSERT_TRUE(WaitUntil([&] { return page->searchPlanList()->count() == 3; }));
        ClickPlan(planRow);
        ASSERT_TRUE(WaitUntil([&] { return page->goodsGrid()->RowCount() > goodsRow; }));
        // Column 2 of the goods grid holds the goods id (row 0 reads "880001").
        page->goodsGrid()->setCurrentIndex(page->goodsGrid()->gridModel()->index(goodsRow, 2));
        // Tab 1 is the keyword tab; switching to it starts the keyword load for the current goods
        // row.
        page->goodsTabs()->setCurrentIndex(1);
        // The load state leaves None as soon as a load begins; Settle then waits for it to finish.
        ASSERT_TRUE(WaitUntil([&] { return page->keywordState().load != KeywordListState::Load::None; }));
        Settle();
    }
    void ClickPlan(int row)
    {
        QListWidget* list = page->searchPlanList();
        // setCurrentRow alone does not emit itemClicked, so the signal is emitted by hand, as a
        // mouse click would.
        list->setCurrentRow(row);
        emit list->itemClicked(list->item(row));
    }
    int RowOf(const QString& word) const
    {
        // This is a linear search by word, because sorting moves rows and fixed row numbers would
        // go stale; it returns -1 when the word is not listed.
        for (int row = 0; row < page->keywordList()->RowCount(); ++row)
            if (page->keywordList()->Cell(row, PromotionPage::kWord) == word)
                return row;
        return -1;
    }
    static std::string LastLimitEdit()
    {
        const auto edits = SimPlanTables::Of(sim()).Edits();
        // The result is the path, one space, then the body of the newest limit edit, or an empty
        // string when no edit was made.
        return edits.empty() ? std::string() : edits.back().path + " " + edits.back().body;
    }
    std::string LastWrite() const
    {
        const auto writes = promotion().Writes();
        // Only the body of the newest keyword write is kept; it is empty when nothing was written.
        return writes.empty() ? std::string() : writes.back().second;
    }

    std::unique_ptr<PromotionPage> page;
    QStringList messages;
    QStringList questions;
    // The default is true, so confirmations are accepted unless a test turns this off.
    bool answer = true;
};

TEST_F(PromotionPageTest, BalancePlansFiguresAndTheLimitOfEachKind)
{
    // Called before login, the read only produces the login message and sends no request.
    page->ReadSearchPlans();
    EXPECT_EQ(messages, QStringList { "请先登录拼多多账户" });
    messages.clear();
    LogIn();
    // The spy shows that OpenLimitRaiser only emits limitRaiserRequested once.
    QSignalSpy raiser(page.get(), &PromotionPage::limitRaiserRequested);
    page->OpenLimitRaiser();
    EXPECT_EQ(raiser.count(), 1);

    page->ReadSearchPlans();
    ASSERT_TRUE(
        WaitUntil([&] { return page->searchPlanList()->count() == 3 && !page->cashLabel()->text().isEmpty(); }));
    EXPECT_EQ(page->cashLabel()->text(), "1234.567元");
    EXPECT_EQ(page->couponLabel()->text(), "0元");
    // The plan id is carried in the item's UserRole data, not in its visible text.
    EXPECT_EQ(page->searchPlanList()->item(0)->data(Qt::UserRole).toString(), sim_promotion::kBigPlanId);

    ClickPlan(0);
    ASSERT_TRUE(WaitUntil([&] { return page->limitBox()->text() == "200"; }));
    EXPECT_EQ(page->spendLabel()->text(), "123.456元");
    Settle();
    // Limits are sent in thousandths of a yuan: 2.01 becomes maxCost 2010, as the expected edit
    // body shows.
    page->limitBox()->setText("2.01");
    page->SubmitPlanLimit();
    ASSERT_TRUE(WaitUntil([&] { return messages.contains("修改成功"); }));
    EXPECT_EQ(LastLimitEdit(), R"(/venus/api/edit/editPlan {"planId":"3000000001","maxCost":2010})");

    // the scene page: its own list, its own plan, its own path; the goods view gives way to a note
    emit page->planTabs()->tabBarClicked(1);
    // The tab-bar click is emitted before the index change, doing both halves of a real click so
    // that the page's handlers for each one run.
    page->planTabs()->setCurrentIndex(1);
    ASSERT_TRUE(WaitUntil([&] { return page->scenePlanList()->count() == 2; }));
    page->scenePlanList()->setCurrentRow(1);
    emit page->scenePlanList()->itemClicked(page->scenePlanList()->item(1));
    ASSERT_TRUE(
        WaitUntil([&] { return page->limitBox()->text() == "120" && page->spendLabel()->text() == "150.5元"; }));
    // A value with four decimals, such as 1.0005, cannot be expressed in thousandths, so it is
    // refused before any request.
    page->limitBox()->setText("1.0005");
    page->SubmitPlanLimit();
    EXPECT_EQ(messages.back(), "请填写正确的限额");
    page->limitBox()->setText("150");
    page->SubmitPlanLimit();
    ASSERT_TRUE(WaitUntil([&] { return messages.count("修改成功") == 2; }));
    // Scene plans use their own edit path; 150 becomes 150000.
    EXPECT_EQ(LastLimitEdit(), R"(/venus/api/target/edit/maxCost {"planId":"5002","maxCost":150000})");
    // The edit made on scene plan 5002 appears as max_cost on search plan 1001 in the simulator
    // tables.
    for (const SimPlan& plan : SimPlanTables::Of(sim()).Plans(PlanKindSim::Search))
        if (plan.id == "1001") {
            EXPECT_EQ(plan.max_cost, 150000);
        }
    Settle();
}

TEST_F(PromotionPageTest, GoodsWithPicturesAndBidsEditedInTheCell)
{
    OpenKeywords(1, 0);
    ImageGrid* grid = page->goodsGrid();
    ASSERT_EQ(grid->RowCount(), 2);
    EXPECT_EQ(grid->TextAt(0, 2), "880001");
    EXPECT_EQ(grid->TextAt(0, 8), "5.24");
    // Pictures load after the rows do, so the test waits for both picture cells in column 1.
    ASSERT_TRUE(WaitUntil([&] { return HasPicture(grid, 0, 1) && HasPicture(grid, 1, 1); }));
    ReportList* list = page->keywordList();
    ASSERT_EQ(list->RowCount(), 4);
    EXPECT_EQ(page->goodsIdLabel()->text(), "880001");
    EXPECT_EQ(list->Cell(1, PromotionPage::kBid), "1.205");

    // The editor opens only over a selected row, so the bid cell of row 2 is made current before
    // Edit().
    list->setCurrentIndex(list->listModel()->index(2, PromotionPage::kBid));
    ASSERT_TRUE(page->cellEditor()->Edit(2, PromotionPage::kBid));
    page->cellEditor()->editBox()->setText("0.35");
    SaveScreenshot(page.get(), "promotion_keyword_editing");
    page->cellEditor()->Commit();
    EXPECT_EQ(list->Cell(2, PromotionPage::kBid), "0.35");
    // The submit sends every loaded keyword, not just the edited one, with bids in thousandths:
    // 0.35 becomes 350 and 1.205 becomes 1205.
    page->SubmitKeywordBids();
    ASSERT_TRUE(WaitUntil([&] { return messages.contains("提交成功"); }));
    EXPECT_EQ(LastWrite(),
        R"({"planId":"1001","planGoodsId":5001,"bid":200,"keywords":[)"
        R"({"manual":0,"word":"女鞋","keywordId":30000000001,"bid":350},)"
        R"({"manual":0,"word":"连衣裙","keywordId":30000000002,"bid":1205},)"
        R"({"manual":0,"word":"雪地靴","keywordId":30000000003,"bid":350},)"
        R"({"manual":0,"word":"凉鞋","keywordId":30000000004,"bid":100}]})");
    page->goodsTabs()->setCurrentIndex(0);
    Settle();
    SaveScreenshot(page.get(), "promotion_goods_grid");

    // a bid that is not exact yuan stops the whole submit
    page->goodsTabs()->setCurrentIndex(1);
    // 0.3555 has four decimals; one bad bid refuses the whole list, names the value and the word,
    // and writes nothing.
    list->SetCell(0, PromotionPage::kBid, "0.3555");
    promotion().ClearWrites();
    page->SubmitKeywordBids();
    EXPECT_EQ(messages.back(), "出价格式有误：0.3555（女鞋）");
    EXPECT_TRUE(promotion().Writes().empty());
}

TEST_F(PromotionPageTest, WritesStayWithTheLoadedGoodsItem)
{
    OpenKeywords(1, 0);
    // the merchant clicks the other goods row but stays on the keyword page: the list still is 880001's
    page->goodsGrid()->setCurrentIndex(page->goodsGrid()->gridModel()->index(1, 2));
    page->keywordList()->SetCell(RowOf("女鞋"), PromotionPage::kBid, "0.4");
    page->SubmitKeywordBids();
    ASSERT_TRUE(WaitUntil([&] { return messages.contains("提交成功"); }));
    Settle();
    // planGoodsId 5001 is 880001's entry, so the write follows the loaded list, not the grid
    // selection, and 5002 keeps its two keywords.
    EXPECT_NE(LastWrite().find(R"("planGoodsId":5001)"), std::string::npos);
    EXPECT_EQ(promotion().Keywords("5002").size(), 2u);

    // ticks travel with their words when the header sorts
    ReportList* list = page->keywordList();
    // Ticks are bound to words, so after the heat sort the tick is still on 雪地靴 wherever that row
    // moved.
    list->SetChecked(RowOf("雪地靴"), true);
    list->SortByColumn(PromotionPage::kHeat);
    EXPECT_EQ(RowOf("女鞋"), 0);
    EXPECT_EQ(list->CheckedRows(), QList<int> { RowOf("雪地靴") });
    page->batchBidBox()->setText("3");
    // The batch bid goes only to ticked rows: 3 becomes 3000 on 雪地靴, while 女鞋 keeps the 0.4 (400)
    // from the earlier submit.
    page->BatchBid();
    ASSERT_TRUE(WaitUntil([&] { return messages.count("提交成功") == 2; }));
    Settle();
    const auto words = promotion().Keywords("5001");
    ASSERT_EQ(words.size(), 4u);
    // The platform keeps keywords in their original order, so index 2 is 雪地靴 whatever the
    // on-screen sort.
    EXPECT_EQ(words[2].word, "雪地靴");
    EXPECT_EQ(words[2].bid, 3000);
    EXPECT_EQ(words[0].bid, 400); // not ticked: as submitted before

    // a plan click forgets the list: nothing can be written until the next load
    ClickPlan(0);
    promotion().ClearWrites();
    EXPECT_FALSE(page->Writing());
    EXPECT_EQ(page->keywordState().load, KeywordListState::Load::None);
    EXPECT_EQ(page->keywordList()->RowCount(), 0);
    page->SubmitKeywordBids();
    EXPECT_EQ(messages.back(), "关键词读取失败，请点刷新") << messages.join("|").toStdString();
    EXPECT_TRUE(promotion().Writes().empty());
    Settle();
    ClickPlan(1);
    ASSERT_TRUE(WaitUntil([&] { return page->goodsGrid()->RowCount() == 2; }));
    // Leaving the keyword tab and coming back is what starts a new keyword load.
    page->goodsTabs()->setCurrentIndex(0);
    page->goodsTabs()->setCurrentIndex(1);
    ASSERT_TRUE(WaitUntil([&] { return page->keywordState().load == KeywordListState::Load::Complete; }));
    Settle();

    // a failed load blocks every write until a reload succeeds
    messages.clear();
    // A truncated JSON reply makes the keyword load fail; the refresh button is found by its
    // object name.
    sim().SetFault("/venus/api/query/goodsKeywords", Fault(SimFaultKind::TruncatedJson));
    page->findChild<QPushButton*>("按钮2直通车管理2刷新关键词")->click();
    ASSERT_TRUE(WaitUntil([&] { return messages.contains("关键词读取失败，请点刷新"); }));
    Settle();
    promotion().ClearWrites();
    // After a failed load the submit button is disabled, and calling SubmitKeywordBids directly is
    // refused too.
    EXPECT_FALSE(page->button("提交出价")->isEnabled());
    page->SubmitKeywordBids();
    EXPECT_EQ(messages.back(), "关键词读取失败，请点刷新");
    EXPECT_TRUE(promotion().Writes().empty());
}

TEST_F(PromotionPageTest, AddAndDeleteKeywords)
{
    OpenKeywords(1, 1);
    // The input holds a blank line, a duplicate, a word 880002 already has ("a") and a word the
    // check refuses.
    page->addWordsBox()->setPlainText("新词\n\n新词\na\n违规词");
    page->addBidBox()->setText("0.5");
    page->AddKeywords();
    ASSERT_TRUE(WaitUntil([&] { return messages.contains("提交成功"); }));
    ASSERT_TRUE(WaitUntil([&] { return page->keywordList()->RowCount() == 3 && page->Idle(); }));
    // The box is rewritten without blanks or duplicates; lines that were not added stay in it.
    EXPECT_EQ(page->addWordsBox()->toPlainText(), "新词\na\n违规词");
    // A newly added word is sent with manual 1 and an empty keywordId, and 0.5 becomes 500.
    EXPECT_NE(LastWrite().find(R"({"manual":1,"word":"新词","keywordId":"","bid":500})"), std::string::npos);
    // The keyword id comes back only from the reload after the add.
    EXPECT_FALSE(page->keywordList()->Cell(RowOf("新词"), PromotionPage::kKeywordId).isEmpty()); // reloaded
    auto* failed = page->window()->findChild<FailedKeywordsWindow*>();
    // The failed-words window may be a top-level window rather than a child of the page, so
    // top-level widgets are searched as well and a match there wins.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<FailedKeywordsWindow*>(top))
            failed = window;
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(failed->textBox()->toPlainText(),
        "----以下关键词提示不符合您的商品----\n违规词\n----以下关键词原来已经在推广----\na");
    SaveScreenshot(failed, "promotion_failed_keywords");
    failed->close();

    // a check that neither passes nor refuses: that word is named and not added; the others still are
    promotion().ClearWrites();
    // 故障词 gets a check result that neither passes nor refuses; it is named in a message, and the
    // write carries only 好词.
    page->addWordsBox()->setPlainText("好词\n故障词");
    page->AddKeywords();
    ASSERT_TRUE(WaitUntil([&] { return messages.contains("添加关键词失败，请重开软件试试：故障词"); }));
    ASSERT_TRUE(WaitUntil([&] { return messages.count("提交成功") == 2; }));
    ASSERT_TRUE(WaitUntil([&] { return page->keywordList()->RowCount() == 4 && page->Idle(); }));
    Settle();
    ASSERT_EQ(promotion().Writes().size(), 1u);
    EXPECT_NE(LastWrite().find("好词"), std::string::npos);
    EXPECT_EQ(LastWrite().find("故障词"), std::string::npos);
    promotion().ClearWrites();

    // deleting every keyword sends nothing; deleting one sends the rest
    ReportList* list = page->keywordList();
    // With every row ticked, the delete is refused with a message and nothing is sent.
    for (int row = 0; row < list->RowCount(); ++row)
        list->SetChecked(row, true);
    page->DeleteKeywords();
    EXPECT_EQ(messages.back(), "不能删除全部关键词：至少要留一个");
    EXPECT_TRUE(promotion().Writes().empty());
    list->SetChecked(RowOf("b"), false);
    list->SetChecked(RowOf("新词"), false);
    // Deleting sends the remaining keywords; with b and 新词 unticked, those two are all 5002 holds
    // afterwards, in that order.
    page->DeleteKeywords();
    ASSERT_TRUE(WaitUntil([&] { return messages.count("提交成功") == 3; }));
    ASSERT_TRUE(WaitUntil([&] { return list->RowCount() == 2; })); // reloaded from the platform
    Settle();
    ASSERT_EQ(promotion().Keywords("5002").size(), 2u);
    EXPECT_EQ(promotion().Keywords("5002")[0].word, "b");
}

TEST_F(PromotionPageTest, RankChecksWriteTheRowsOfTheirWords)
{
    OpenKeywords(1, 0);
    ReportList* list = page->keywordList();
    page->CheckRanksOnce();
    EXPECT_EQ(messages.back(), "请勾选要查询的词");
    list->SetChecked(RowOf("女鞋"), true);
    list->SetChecked(RowOf("连衣裙"), true);
    // Taking the shared lookup gate from outside makes the page see another rank lookup running,
    // so it refuses and names the busy page.
    m_context.keywordFinderGate->keywordLookupBusy.TryAcquire();
    page->CheckRanksOnce();
    EXPECT_EQ(messages.back(), "当前【关键词排名】正在查排名，请稍候再查");
    m_context.keywordFinderGate->keywordLookupBusy.Release();

    page->CheckRanksOnce();
    // Sorting while the check runs moves rows; results are written to the rows of their words, and
    // unticked 凉鞋 stays blank.
    list->SortByColumn(PromotionPage::kHeat); // rows move while the check runs
    ASSERT_TRUE(WaitUntil([&] { return messages.contains("完成"); }));
    EXPECT_EQ(list->Cell(RowOf("女鞋"), PromotionPage::kRank), "5 [0]");
    EXPECT_EQ(list->Cell(RowOf("连衣裙"), PromotionPage::kRank), "7 [2]");
    EXPECT_FALSE(list->Cell(RowOf("女鞋"), PromotionPage::kRankTime).isEmpty());
    EXPECT_TRUE(list->Cell(RowOf("凉鞋"), PromotionPage::kRank).isEmpty());
    Settle();

    // the timer: an interval that is not a positive number of minutes starts nothing
    page->rankIntervalBox()->setText("0");
    page->autoRankBox()->setChecked(true);
    EXPECT_FALSE(page->autoRankBox()->isChecked());
    EXPECT_EQ(messages.back(), "请填写正确的间隔分钟数（大于0的整数）");
    // a valid one checks at once, silently, and again on each tick
    list->SetCell(RowOf("女鞋"), PromotionPage::kRank, "");
    messages.clear();
    page->rankIntervalBox()->setText("10");
    page->autoRankBox()->setChecked(true);
    ASSERT_TRUE(WaitUntil([&] { return list->Cell(RowOf("女鞋"), PromotionPage::kRank) == "5 [0]"; }));
    Settle();
    // Timer-driven checks show no messages, not even the final one.
    EXPECT_TRUE(messages.isEmpty());
    // The timer is switched off so it cannot fire after the test ends.
    page->autoRankBox()->setChecked(false);
}

TEST_F(PromotionPageTest, CellEditorOpensOverTheSelectedRowOnly)
{
    OpenKeywords(1, 1);
    ReportList* list = page->keywordList();
    InPlaceCellEditor* editor = page->cellEditor();
    page->show();
    // With no current row, a double-click on the bid cell does not open the editor.
    list->setCurrentIndex({});
    const QPoint bidCell = list->visualRect(list->listModel()->index(0, PromotionPage::kBid)).center();
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, bidCell);
    EXPECT_FALSE(editor->IsEditing()); // no row was selected
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, bidCell);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, bidCell);
    // with its row selected, the box opens over the bid cell
    ASSERT_TRUE(editor->IsEditing());
    EXPECT_EQ(editor->editBox()->text(), "0.15");
    editor->editBox()->setText("9");
    // Escape discards the typed 9 and the cell keeps 0.15; Return on the next edit writes 0.07.
    QTest::keyClick(editor->editBox(), Qt::Key_Escape);
    EXPECT_FALSE(editor->IsEditing());
    EXPECT_EQ(list->Cell(0, PromotionPage::kBid), "0.15");
    ASSERT_TRUE(editor->Edit(1, PromotionPage::kBid));
    editor->editBox()->setText("0.07");
    QTest::keyClick(editor->editBox(), Qt::Key_Return);
    EXPECT_FALSE(editor->IsEditing());
    EXPECT_EQ(list->Cell(1, PromotionPage::kBid), "0.07");
    // a sort closes an open box without writing into whichever row now stands there
    ASSERT_TRUE(editor->Edit(0, PromotionPage::kBid));
    editor->editBox()->setText("5");
    // A sort closes an open editor without committing, so 5 lands in no row.
    list->SortByColumn(PromotionPage::kHeat);
    EXPECT_FALSE(editor->IsEditing());
    EXPECT_EQ(list->Cell(RowOf("a"), PromotionPage::kBid), "0.15");
    EXPECT_EQ(list->Cell(RowOf("b"), PromotionPage::kBid), "0.07");
}

// ---- writes bound to what they were prepared from -------------------------------------------------

TEST_F(PromotionPageTest, AnAddInFlightWhileTheGoodsChangeSendsNothing)
{
    OpenKeywords(1, 0);
    // The keyword check path is slowed by 150 so that the add is still in flight when the goods
    // change.
    sim().SetFault(PromotionRequests::kCheckKeywordPath, Fault(SimFaultKind::Slow, 150));
    page->addWordsBox()->setPlainText("新词一\n新词二\n新词三");
    page->addBidBox()->setText("0.5");
    page->AddKeywords();
    // While writing, every control that could change the target plan or goods is disabled.
    ASSERT_TRUE(page->Writing());
    // nothing that would change the target can be used while the add runs
    for (QWidget* control : std::initializer_list<QWidget*> {
             page->goodsGrid(), page->goodsTabs(), page->searchPlanList(), page->scenePlanList(), page->planTabs() })
        EXPECT_FALSE(control->isEnabled());
    // ... and should the list change all the same, the add does not follow it
    page->goodsGrid()->setCurrentIndex(page->goodsGrid()->gridModel()->index(1, 2));
    // The list is reloaded directly, bypassing the disabled controls; the add sees the list has
    // changed, sends nothing and names the goods it was prepared for.
    page->LoadGoodsKeywords();
    // The wait is raised to 10000 to cover the slowed check.
    ASSERT_TRUE(WaitUntil([&] { return !page->Writing() && page->Idle(); }, 10000));
    EXPECT_EQ(page->keywordState().origin.goods_id, "880002");
    EXPECT_TRUE(promotion().Writes().empty());
    EXPECT_TRUE(messages.contains("关键词列表已切换，未提交（宝贝880001）")) << messages.join("|").toStdString();
    EXPECT_EQ(promotion().Keywords("5002").size(), 2u);
    EXPECT_EQ(promotion().Keywords("5001").size(), 4u);
}

TEST_F(PromotionPageTest, ADeleteInFlightWhileTheGoodsChangeLandsOnItsGoodsItemOnly)
{
    OpenKeywords(1, 0);
    // Bid writes are slowed by 400, so the reload of 880002 starts while the delete is still in
    // flight.
    sim().SetFault(PromotionRequests::kKeywordBidsPath, Fault(SimFaultKind::Slow, 400));
    page->keywordList()->SetChecked(RowOf("凉鞋"), true);
    page->DeleteKeywords();
    ASSERT_TRUE(page->Writing());
    // The confirmation quotes each word with its old bid; `answer` is true, so the delete goes
    // ahead.
    EXPECT_THAT(questions.last().toStdString(), ::testing::HasSubstr("删除 凉鞋（原出价 0.1）"));
    page->goodsGrid()->setCurrentIndex(page->goodsGrid()->gridModel()->index(1, 2));
    page->LoadGoodsKeywords();
    ASSERT_TRUE(WaitUntil([&] { return messages.contains("提交成功"); }, 10000));
    ASSERT_TRUE(WaitUntil([&] { return page->keywordList()->RowCount() == 2; })); // reloaded after the delete
    Settle();
    // The delete lands on 5001 only (4 keywords become 3), while 5002 keeps its 2.
    ASSERT_EQ(promotion().Keywords("5001").size(), 3u); // the delete went to 880001
    EXPECT_EQ(promotion().Keywords("5002").size(), 2u);
    // the list shows 880002 as the platform holds it, never 880001's rows under 880002
    EXPECT_EQ(page->keywordState().origin.goods_id, "880002");
    EXPECT_EQ(page->keywordList()->RowCount(), 2);
    EXPECT_EQ(RowOf("女鞋"), -1);
}

TEST_F(PromotionPageTest, ATabSwitchClearsTheFiguresAndTheLimitGoesToTheShownPlan)
{
    LogIn();
    page->ReadSearchPlans();
    ASSERT_TRUE(WaitUntil([&] { return page->searchPlanList()->count() == 3; }));
    ClickPlan(1); // 1001: limit 150, spend 20
    ASSERT_TRUE(WaitUntil([&] { return page->limitBox()->text() == "150"; }));
    Settle();
    emit page->planTabs()->tabBarClicked(1);
    page->planTabs()->setCurrentIndex(1);
    ASSERT_TRUE(WaitUntil([&] { return page->scenePlanList()->count() == 2; }));
    page->scenePlanList()->setCurrentRow(1);
    emit page->scenePlanList()->itemClicked(page->scenePlanList()->item(1)); // 5002: limit 120
    ASSERT_TRUE(WaitUntil([&] { return page->limitBox()->text() == "120"; }));
    Settle();
    // Switching back clears 5002's figures at once; 1001's may or may not have arrived yet, so the
    // box is either empty or reads 150.
    page->planTabs()->setCurrentIndex(0); // back to 1001: 5002's figures are gone at once
    EXPECT_TRUE(page->limitBox()->text().isEmpty() || page->limitBox()->text() == "150");
    page->limitBox()->setText("120");
    // The branch runs only if 1001's figures are still missing; either way, no edit may reach the
    // tables.
    if (!page->planFigures()) { // submitted before 1001's figures came back: refused, nothing sent
        page->SubmitPlanLimit();
        EXPECT_EQ(messages.last(), "该计划的消耗和限额还没有读到，请重新点选计划");
    }
    EXPECT_TRUE(SimPlanTables::Of(sim()).Edits().empty());
    ASSERT_TRUE(WaitUntil([&] { return page->limitBox()->text() == "150"; }));
    Settle();
    page->limitBox()->setText("160");
    page->SubmitPlanLimit();
    ASSERT_TRUE(WaitUntil([&] { return messages.contains("修改成功"); }));
    // 160 becomes 160000 on the search plan path for 1001.
    EXPECT_EQ(LastLimitEdit(), R"(/venus/api/edit/editPlan {"planId":"1001","maxCost":160000})");
    Settle();

    // every write is on record, with its old value
    JournalWindow* journal = JournalWindow::Open(page.get());
    ASSERT_GE(journal->list()->RowCount(), 1);
    // Journal columns 3 to 6 hold the object, the old value (150), the new value (160) and the
    // result of the limit write.
    EXPECT_EQ(journal->list()->Cell(0, 3), "计划 1001 T恤推广");
    EXPECT_EQ(journal->list()->Cell(0, 4), "150");
    EXPECT_EQ(journal->list()->Cell(0, 5), "160");
    EXPECT_EQ(journal->list()->Cell(0, 6), "成功");
    // ListText is tab-separated and begins with a header line.
    EXPECT_TRUE(journal->ListText().startsWith("时间\t店铺\t操作\t对象\t原值\t新值\t结果\n"));
    SaveScreenshot(journal, "promotion_journal");
    journal->close();
}

TEST_F(PromotionPageTest, AskedBeforeALimitBelowTodaysSpendOrATenfoldBid)
{
    OpenKeywords(1, 0);
    ASSERT_TRUE(WaitUntil([&] { return page->limitBox()->text() == "150"; }));
    Settle();
    // Declining the confirmations below must leave both the limit and the bids unsent.
    answer = false;
    // 10 is below today's spend of 20, so the page asks first.
    page->limitBox()->setText("10"); // spend 20
    page->SubmitPlanLimit();
    EXPECT_EQ(questions.last(), "限额低于今日消耗，计划将立即暂停，确定？");
    // 35 against an old bid of 0.35 is more than ten times higher, so the page asks before
    // submitting.
    page->keywordList()->SetCell(RowOf("女鞋"), PromotionPage::kBid, "35");
    page->SubmitKeywordBids();
    EXPECT_EQ(questions.last(), "出价异常：女鞋 0.35 → 35元，超过原出价的10倍，确定提交？");
    Settle();
    EXPECT_TRUE(SimPlanTables::Of(sim()).Edits().empty());
    EXPECT_TRUE(promotion().Writes().empty());
    // only the bid cell can be edited: ids and words come from the loaded rows
    EXPECT_FALSE(page->cellEditor()->Edit(0, PromotionPage::kKeywordId));
    EXPECT_FALSE(page->cellEditor()->Edit(0, PromotionPage::kWord));
}

TEST_F(PromotionPageTest, AnEmptyPlanSaysSo)
{
    LogIn();
    page->ReadSearchPlans();
    ASSERT_TRUE(WaitUntil([&] { return page->searchPlanList()->count() == 3; }));
    // Plan row 2 is 1002, which has no goods; its message is the only result checked.
    ClickPlan(2); // 1002 has no goods
    ASSERT_TRUE(WaitUntil([&] { return messages.contains("该计划暂无推广宝贝"); }));
    Settle();
}

} // namespace
} // namespace shangque::test
