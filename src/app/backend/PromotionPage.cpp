/*
 * Builds the promotion page and runs its balance, plan, figures and limit requests. The layout
 * stacks the login strip, a top row of balances and plan buttons, and a body with two plan lists
 * in kind tabs beside a stacked area that shows either the goods tabs or a note. Each request goes
 * through RunJob on its own Job member, and a result reaches the controls only if that job was not
 * restarted in the meantime. A limit change needs figures loaded for the selected plan and kind,
 * asks its questions one after another through AskAll, and reloads the figures after a successful
 * write.
 */
#include "backend/PromotionPage.h"

#include "backend/JournalWindow.h"
#include "frame/AppContext.h"
#include "frame/LoginLabels.h"
#include "frame/NoticeBox.h"
#include "frame/QtText.h"
#include "ranking/KeywordRankFinder.h"
#include "ranking/PictureLoader.h"
#include "store/KeywordHistory.h"
#include "util/Money.h"
#include "web/LoginStrip.h"
#include "widgets/ImageGrid.h"
#include "widgets/InPlaceCellEditor.h"
#include "widgets/ReportList.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace shangque {

namespace {

// Shown as page 1 of m_lower, which replaces the goods tabs while the scene-plan tab is current.
constexpr const char* kSceneNote = "开发未完成，紧急开发中...";
// Shown by OpenLimitRaiser before it opens the login window.
constexpr const char* kLoginNeeded = "请登录拼多多";

} // namespace

// When the context has no keywordHistory, the page makes a KeywordHistory of its own, so m_finder
// always gets a valid one.
PromotionPage::PromotionPage(AppContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_session(context.session)
    , m_history(context.keywordHistory ? context.keywordHistory : std::make_shared<KeywordHistory>())
    , m_loginStrip(new LoginStrip(context, QStringLiteral("透明标签2登录状态2直通车管理"),
          QStringLiteral("按钮2登录拼多多2直通车管理"), QStringLiteral("登录拼多多"), this))
{
    // Dereferences context.keywordFinderGate, so the context must provide one before the page is
    // built.
    m_finder = std::make_unique<KeywordRankFinder>(*context.keywordFinderGate, *m_history);
    // Parented to the page; Idle() treats any pending picture load as work still running.
    m_pictures = new PictureLoader(3, this);
    m_rankTimer = new QTimer(this);
    // Each tick starts a silent check, so rank failures from the timer go through the silent path
    // of StartRankCheck.
    connect(m_rankTimer, &QTimer::timeout, this, [this] {
        if (!m_rankJob.Running()) // a check still running: this tick is skipped
            StartRankCheck(true);
    });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_loginStrip);
    auto* upper = new QWidget(this);
    BuildUpperHalf(upper);
    layout->addWidget(upper);

    auto* body = new QHBoxLayout;
    m_planTabs = new QTabWidget(this);
    m_planTabs->setObjectName(QStringLiteral("选择夹2直通车管理2计划"));
    m_searchPlans = new QListWidget(m_planTabs);
    m_searchPlans->setObjectName(QStringLiteral("列表框2直通车管理2搜索计划"));
    m_scenePlans = new QListWidget(m_planTabs);
    m_scenePlans->setObjectName(QStringLiteral("列表框2直通车管理2场景计划"));
    m_planTabs->addTab(m_searchPlans, QStringLiteral("搜索推广计划"));
    m_planTabs->addTab(m_scenePlans, QStringLiteral("场景推广计划"));
    m_planTabs->setFixedWidth(200);
    body->addWidget(m_planTabs);

    // The order of addWidget fixes the indexes: 0 is the goods tabs and 1 is the scene note, which
    // the currentChanged handler below relies on.
    m_lower = new QStackedWidget(this);
    m_goodsTabs = new QTabWidget(m_lower);
    m_goodsTabs->setObjectName(QStringLiteral("选择夹2直通车管理2宝贝"));
    m_goodsTabs->addTab(BuildGoodsPage(), QStringLiteral("推广宝贝"));
    m_goodsTabs->addTab(BuildKeywordPage(), QStringLiteral("推广关键词"));
    m_lower->addWidget(m_goodsTabs);
    auto* note = new QLabel(QString::fromUtf8(kSceneNote), m_lower);
    note->setAlignment(Qt::AlignCenter);
    m_lower->addWidget(note);
    body->addWidget(m_lower, 1);
    layout->addLayout(body, 1);

    // tabBarClicked fires on every click, even on the tab that is already current, so each click
    // on the scene tab reads the scene plans again; search plans are read only by the "读取计划"
    // button.
    connect(m_planTabs, &QTabWidget::tabBarClicked, this, [this](int index) {
        if (index == 1)
            ReadScenePlans();
    });
    connect(m_planTabs, &QTabWidget::currentChanged, this, [this](int index) {
        // The bool converts to 1 for the scene tab and 0 for the search tab, which matches the
        // stack order above.
        m_lower->setCurrentIndex(index == 1);
        ClearFigures(); // the figures shown belong to the other kind's plan
        // Figures are reloaded only when the newly shown list already has a current item.
        if (LoggedIn() && !SelectedPlanId(index == 1).isEmpty())
            LoadPlanFigures();
    });
    connect(m_searchPlans, &QListWidget::itemClicked, this, &PromotionPage::SelectSearchPlan);
    connect(m_scenePlans, &QListWidget::itemClicked, this, &PromotionPage::SelectScenePlan);
    connect(m_goodsTabs, &QTabWidget::currentChanged, this, &PromotionPage::OnGoodsTabChanged);
}

PromotionPage::~PromotionPage()
{
    // jobs end before the controls they report to
    for (Job* job : { &m_balanceJob, &m_plansJob, &m_scenePlansJob, &m_figuresJob, &m_limitJob, &m_goodsJob,
             &m_keywordsJob, &m_writeJob, &m_rankJob })
        job->Stop();
}

void PromotionPage::BuildUpperHalf(QWidget* host)
{
    auto* row = new QHBoxLayout(host);
    row->setContentsMargins(0, 0, 0, 0);
    m_cash = new QLabel(host);
    m_cash->setObjectName(QStringLiteral("标签2直通车管理2现金余额"));
    m_coupon = new QLabel(host);
    m_coupon->setObjectName(QStringLiteral("标签2直通车管理2红包余额"));
    m_cash->setMinimumWidth(80);
    m_coupon->setMinimumWidth(60);
    auto* refresh = new QPushButton(QStringLiteral("刷新"), host);
    refresh->setObjectName(QStringLiteral("按钮2直通车管理2刷新余额"));
    auto* read = new QPushButton(QStringLiteral("读取计划"), host);
    m_readButton = read;
    read->setObjectName(QStringLiteral("按钮2直通车管理2读取计划"));
    auto* raise = new QPushButton(QStringLiteral("计划自动加价"), host);
    m_raiseButton = raise;
    raise->setObjectName(QStringLiteral("按钮2直通车管理2计划自动加价"));
    m_spend = new QLabel(host);
    m_spend->setObjectName(QStringLiteral("标签2直通车管理2实时消耗"));
    m_spend->setMinimumWidth(70);
    m_limit = new QLineEdit(host);
    m_limit->setObjectName(QStringLiteral("编辑框2直通车管理2限额"));
    m_limit->setFixedWidth(80);
    m_limitButton = new QPushButton(QStringLiteral("提交"), host);
    m_limitButton->setObjectName(QStringLiteral("按钮2直通车管理2提交限额"));

    row->addWidget(new QLabel(QStringLiteral("现金余额："), host));
    row->addWidget(m_cash);
    row->addSpacing(8);
    row->addWidget(new QLabel(QStringLiteral("红包余额："), host));
    row->addWidget(m_coupon);
    row->addWidget(refresh);
    row->addSpacing(12);
    row->addWidget(read);
    row->addSpacing(12);
    row->addWidget(new QLabel(QStringLiteral("计划实时消耗(元)："), host));
    row->addWidget(m_spend);
    row->addWidget(new QLabel(QStringLiteral("该计划限额(元)："), host));
    row->addWidget(m_limit);
    row->addWidget(m_limitButton);
    row->addStretch(1);
    auto* journal = new QPushButton(QStringLiteral("操作记录"), host);
    journal->setObjectName(QStringLiteral("按钮2直通车管理2操作记录"));
    row->addWidget(journal);
    row->addWidget(raise);
    connect(journal, &QPushButton::clicked, this, &PromotionPage::OpenJournal);

    connect(refresh, &QPushButton::clicked, this, &PromotionPage::RefreshBalance);
    connect(read, &QPushButton::clicked, this, &PromotionPage::ReadSearchPlans);
    connect(raise, &QPushButton::clicked, this, &PromotionPage::OpenLimitRaiser);
    connect(m_limitButton, &QPushButton::clicked, this, &PromotionPage::SubmitPlanLimit);
}

// Linear search by caption, returning the first match in findChildren order or nullptr. A caption
// that changes, such as the raise button's "正在运行", is only found under the text it shows now.
QPushButton* PromotionPage::button(const QString& caption) const
{
    for (QPushButton* candidate : findChildren<QPushButton*>())
        if (candidate->text() == caption)
            return candidate;
    return nullptr;
}

// Checks the same nine jobs the destructor stops, plus the picture loader's queue.
bool PromotionPage::Idle() const
{
    for (const Job* job : { &m_balanceJob, &m_plansJob, &m_scenePlansJob, &m_figuresJob, &m_limitJob, &m_goodsJob,
             &m_keywordsJob, &m_writeJob, &m_rankJob })
        if (job->Running())
            return false;
    return m_pictures->Pending() == 0;
}

bool PromotionPage::LoggedIn() const
{
    return m_loginStrip->LoggedIn();
}

void PromotionPage::ShowMessage(const QString& text)
{
    if (m_messageSink)
        m_messageSink(text);
    else
        NoticeBox(text, QGuiApplication::applicationDisplayName());
}

// With a question sink, `then` or `cancelled` runs before Ask returns. Without one, Ask returns at
// once and the answer arrives later through finished. `cancelled` may be empty; `then` must not
// be.
void PromotionPage::Ask(const QString& text, std::function<void()> then, std::function<void()> cancelled)
{
    if (m_questionSink) {
        if (m_questionSink(text))
            then();
        else if (cancelled)
            cancelled();
        return;
    }
    auto* box = new QMessageBox(QMessageBox::Question, QGuiApplication::applicationDisplayName(), text,
        QMessageBox::Ok | QMessageBox::Cancel, this);
    // The box deletes itself when it closes, so no pointer to it is kept.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    // Any result other than Ok, including closing the box with Escape, counts as Cancel.
    connect(box, &QMessageBox::finished, this, [then = std::move(then), cancelled = std::move(cancelled)](int result) {
        if (result == QMessageBox::Ok)
            then();
        else if (cancelled)
            cancelled();
    });
    // open() does not block; with window modality only this window's input is held until the box
    // closes.
    box->open();
}

// Each OK pops the next question. For example, ["A","B"] asks A; OK calls AskAll(["B"]), which
// asks B; OK calls AskAll([]), which runs `then`. A Cancel at any step ends the chain and runs
// `cancelled` once. An empty list runs `then` at once.
void PromotionPage::AskAll(QStringList questions, std::function<void()> then, std::function<void()> cancelled)
{
    if (questions.isEmpty()) {
        then();
        return;
    }
    const QString first = questions.takeFirst();
    Ask(
        first,
        [this, questions, then, cancelled]() mutable { AskAll(std::move(questions), std::move(then), cancelled); },
        cancelled);
}

// ---- balance, plans, figures, limit ----------------------------------------------------------------

void PromotionPage::RefreshBalance()
{
    if (!LoggedIn()) {
        ShowMessage(QString::fromUtf8(PromotionPlans::kNotLoggedInMessage));
        return;
    }
    // The session is captured as a shared_ptr, so the worker keeps it alive. On failure the labels
    // are left unchanged.
    RunJob(
        m_balanceJob,
        [session = m_session](std::stop_token stop) { return PromotionPlans(*session).RefreshBalance(stop); },
        [this](BalanceResult result) {
            if (!result.ok) { // the labels keep their old values
                ShowMessage(Q(result.message));
                return;
            }
            m_cash->setText(Q(PromotionPlans::YuanLabel(result.balance.cash)));
            m_coupon->setText(Q(PromotionPlans::YuanLabel(result.balance.coupon)));
        });
}

void PromotionPage::ReadSearchPlans()
{
    if (!LoggedIn()) {
        ShowMessage(QString::fromUtf8(PromotionPlans::kNotLoggedInMessage));
        return;
    }
    // Starts the balance job and the plan job side by side; each reports on its own.
    RefreshBalance();
    ReadPlansInto(m_searchPlans, PlanKind::Search, m_plansJob);
}

void PromotionPage::ReadScenePlans()
{
    if (!LoggedIn()) // without a login the list stays empty
        return;
    ReadPlansInto(m_scenePlans, PlanKind::Scene, m_scenePlansJob);
}

void PromotionPage::ReadPlansInto(QListWidget* list, PlanKind kind, Job& job)
{
    // While a write runs, a read is ignored without a message, and the list keeps its contents.
    if (m_writing)
        return;
    // The list and the figures are cleared before the job starts, so on failure the list stays
    // empty.
    list->clear();
    ClearFigures();
    RunJob(
        job,
        [session = m_session, kind](std::stop_token stop) { return PromotionPlans(*session).ReadPlans(kind, stop); },
        [this, list](PlansResult result) {
            if (!result.ok) {
                ShowMessage(Q(result.message));
                return;
            }
            for (const PromotionPlan& plan : result.plans) {
                auto* item = new QListWidgetItem(Q(plan.name), list);
                // Qt::UserRole holds the plan id; SelectedPlanId and LoadPlanFigures read it back
                // from here.
                item->setData(Qt::UserRole, Q(plan.id));
            }
        });
}

// Returns an empty QString when the chosen list has no current item.
QString PromotionPage::SelectedPlanId(bool scene) const
{
    const QListWidgetItem* item = (scene ? m_scenePlans : m_searchPlans)->currentItem();
    return item ? item->data(Qt::UserRole).toString() : QString();
}

void PromotionPage::SelectSearchPlan()
{
    ClearFigures();
    // Keyword work is stopped before the keyword state below is reset, so a running job cannot
    // refill the list that is being cleared.
    StopKeywordWork();
    m_autoRank->setEnabled(true);
    m_rankButton->setEnabled(true);
    m_loadedGoodsRow = 0;
    m_keywordSet.reset();
    m_goodsIdLabel->clear();
    m_keywords->Clear();
    SetKeywordButtons(false);
    m_reloadButton->setEnabled(true);
    m_goodsPlanId.clear(); // a click reloads the goods even of the same plan
    LoadPlanGoods();
    if (LoggedIn())
        LoadPlanFigures();
}

void PromotionPage::SelectScenePlan()
{
    ClearFigures();
    if (LoggedIn())
        LoadPlanFigures();
}

// Stops any figures load in flight. Resetting m_figures makes SubmitPlanLimit refuse until a new
// load for the current plan succeeds.
void PromotionPage::ClearFigures()
{
    m_figuresJob.Stop();
    m_figures.reset();
    m_spend->clear();
    m_limit->clear();
}

void PromotionPage::LoadPlanFigures()
{
    // The kind comes from the current tab, not from the list that was clicked.
    const bool scene = m_planTabs->currentIndex() == 1;
    const QListWidgetItem* item = (scene ? m_scenePlans : m_searchPlans)->currentItem();
    if (!item)
        return;
    const QString planId = item->data(Qt::UserRole).toString();
    // This snapshot is copied into both lambdas; its figures are filled in only after a successful
    // load.
    LoadedPlanFigures loaded;
    loaded.kind = scene ? PlanKind::Scene : PlanKind::Search;
    loaded.shop = m_session->MallId();
    loaded.plan_id = planId.toStdString();
    loaded.plan_name = item->text().toStdString();
    // a newer click replaces the load of an earlier one, so the labels show the plan selected now
    RunJob(
        m_figuresJob,
        [session = m_session, loaded](std::stop_token stop) {
            return PromotionPlans(*session).LoadPlanFigures(loaded.kind, loaded.plan_id, stop);
        },
        [this, scene, planId, loaded](FiguresResult result) mutable {
            if (m_planTabs->currentIndex() != (scene ? 1 : 0) || SelectedPlanId(scene) != planId)
                return; // another plan or kind was chosen meanwhile
            if (!result.ok) {
                ShowMessage(Q(result.message));
                return;
            }
            if (!result.found) { // no figures: no limit change from stale ones
                ShowMessage(QString::fromUtf8(PromotionPlans::kNotInListMessage));
                return;
            }
            loaded.figures = result.figures;
            // A new pointer is made on each load; SubmitPlanLimit compares pointer identity to
            // detect a plan change during its questions.
            m_figures = std::make_shared<const LoadedPlanFigures>(std::move(loaded));
            m_spend->setText(Q(PromotionPlans::YuanLabel(result.figures.spend)));
            // The limit goes into the editable box through FormatDecimalUnits with kThousandths,
            // while spend uses YuanLabel like the balances.
            m_limit->setText(Q(FormatDecimalUnits(result.figures.limit, kThousandths)));
        });
}

void PromotionPage::SubmitPlanLimit()
{
    if (m_writing)
        return;
    const bool scene = m_planTabs->currentIndex() == 1;
    const QString planId = SelectedPlanId(scene);
    if (planId.isEmpty()) {
        ShowMessage(QString::fromUtf8(PromotionPlans::kNoPlanMessage));
        return;
    }
    // A local copy keeps this snapshot alive even if a later load replaces m_figures.
    const std::shared_ptr<const LoadedPlanFigures> figures = m_figures;
    // Both the plan id and the kind must match the current selection. A search plan and a scene
    // plan with the same id still count as different.
    if (!figures || figures->plan_id != planId.toStdString()
        || figures->kind != (scene ? PlanKind::Scene : PlanKind::Search)) {
        ShowMessage(QStringLiteral("该计划的消耗和限额还没有读到，请重新点选计划"));
        return;
    }
    // The typed limit is checked against the snapshot; a rejected text produces only a message,
    // with no question asked.
    const PlanLimitWrite write = PromotionPlans::PreparePlanLimit(*figures, m_limit->text().toStdString());
    if (!write.ok) {
        ShowMessage(Q(write.message));
        return;
    }
    QStringList questions;
    for (const std::string& question : write.Questions())
        questions << Q(question);
    // m_writing is checked again because another write may have started while the questions were
    // open.
    AskAll(questions, [this, write, figures] {
        if (m_writing)
            return;
        if (m_figures != figures) { // another plan was chosen while the question was open
            ShowMessage(QStringLiteral("计划已切换，限额未提交"));
            return;
        }
        // The flag is set before the job starts, so a second submit or a plan read made meanwhile
        // is ignored.
        SetWriting(true);
        RunJob(
            m_limitJob,
            [session = m_session, write](
                std::stop_token stop) { return PromotionPlans(*session).SubmitPlanLimit(write, stop); },
            [this](WriteResult result) {
                // Writing is cleared and the message is shown whether the write succeeded or not;
                // only a success reloads the figures.
                SetWriting(false);
                ShowMessage(Q(result.message));
                if (result.ok)
                    LoadPlanFigures(); // the new limit as the platform holds it
            });
    });
}

void PromotionPage::OpenJournal()
{
    JournalWindow::Open(window());
}

void PromotionPage::OpenLimitRaiser()
{
    // Without a login the page shows the message and opens the login window instead of emitting
    // the signal.
    if (!LoggedIn()) {
        ShowMessage(QString::fromUtf8(kLoginNeeded));
        LoginLabels::Of(m_context).OpenLoginWindow();
        return;
    }
    emit limitRaiserRequested();
}

void PromotionPage::SetLimitRaiserRunning(bool running)
{
    // While running, the caption differs, so button("计划自动加价") returns nullptr until it is set
    // back.
    m_raiseButton->setText(running ? QStringLiteral("正在运行") : QStringLiteral("计划自动加价"));
}

} // namespace shangque
