#pragma once
// Tab page "直通车管理" of the main window: the promotion account's balances, the search and scene plans,
// the selected plan's spend today and daily limit (with the limit change), and for a search plan its
// promoted goods (grid with pictures) and the keywords of one goods item (bids edited in the cell, batch
// bids, adding and deleting keywords, rank checks once or on a timer).
//
// Every request runs as a job (PromotionPlans, PromotedGoods, PromotedRankCheck in the core); results come
// back as queued calls and are dropped when a newer run replaced them. The page holds the loaded keyword
// set and the loaded plan figures; every write is prepared from one of them (ids and words never from
// cell text: only "出价(元)" and the tick can be edited) and is sent only while it is still the current one.
// Before a write the merchant sees what changes and confirms; while it runs, the plan lists, kind tabs,
// goods grid and goods tabs are disabled. Only one write runs at a time; each is journaled ("操作记录").
//
// The button "计划自动加价" checks the login and emits limitRaiserRequested(); the window that raises limits
// is connected by the main window.
#include "backend/PromotedGoods.h"
#include "backend/PromotionPlans.h"
#include "jobs/Job.h"

#include <QMetaObject>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class QTimer;

namespace shangque {

struct AppContext;
class ImageGrid;
class InPlaceCellEditor;
class KeywordHistory;
class KeywordRankFinder;
class LoginStrip;
class PictureLoader;
class PlatformSession;
class ReportList;

class PromotionPage : public QWidget {
    Q_OBJECT
public:
    using MessageSink = std::function<void(const QString& text)>;
    // Answers an OK/Cancel question: true for OK.
    using QuestionSink = std::function<bool(const QString& text)>;

    // Columns of the keyword list; column 0 ("操作") holds the check box.
    enum KeywordColumn { kTick = 0, kKeywordId, kWord, kHeat, kQuality, kBid, kRank, kRankTime };

    explicit PromotionPage(AppContext& context, QWidget* parent = nullptr);
    ~PromotionPage() override;

    // The login button and login-state label of the page (the label reads "未登录" until a login).
    LoginStrip* loginStrip() const { return m_loginStrip; }

    // Where messages and questions go; by default message boxes that do not block.
    void SetMessageSink(MessageSink sink) { m_messageSink = std::move(sink); }
    void SetQuestionSink(QuestionSink sink) { m_questionSink = std::move(sink); }

    QLabel* cashLabel() const { return m_cash; }
    QLabel* couponLabel() const { return m_coupon; }
    QLabel* spendLabel() const { return m_spend; }
    QLineEdit* limitBox() const { return m_limit; }
    QTabWidget* planTabs() const { return m_planTabs; }
    QListWidget* searchPlanList() const { return m_searchPlans; }
    QListWidget* scenePlanList() const { return m_scenePlans; }
    QTabWidget* goodsTabs() const { return m_goodsTabs; }
    ImageGrid* goodsGrid() const { return m_grid; }
    ReportList* keywordList() const { return m_keywords; }
    InPlaceCellEditor* cellEditor() const { return m_cellEditor; }
    QLabel* goodsIdLabel() const { return m_goodsIdLabel; }
    QLineEdit* batchBidBox() const { return m_batchBid; }
    QPlainTextEdit* addWordsBox() const { return m_addWords; }
    QLineEdit* addBidBox() const { return m_addBid; }
    QCheckBox* autoRankBox() const { return m_autoRank; }
    QLineEdit* rankIntervalBox() const { return m_rankInterval; }
    QPushButton* button(const QString& caption) const;

    // No job of the page runs (tests wait for it).
    bool Idle() const;
    // The list's load state and the goods item it belongs to.
    const KeywordListState& keywordState() const;
    // The figures the limit box shows, when loaded for the plan selected now.
    const LoadedPlanFigures* planFigures() const { return m_figures.get(); }
    bool Writing() const { return m_writing; }

public slots:
    void RefreshBalance();
    void ReadSearchPlans();
    void ReadScenePlans();
    void SubmitPlanLimit();
    void OpenLimitRaiser();
    // The automatic-limit button reads "正在运行" while the limit-raising window runs, its caption otherwise.
    void SetLimitRaiserRunning(bool running);
    void LoadGoodsKeywords();
    void SubmitKeywordBids();
    void BatchBid();
    void AddKeywords();
    void DeleteKeywords();
    void CheckRanksOnce();
    void OpenJournal();

signals:
    // "计划自动加价" clicked while logged in.
    void limitRaiserRequested();

private:
    void BuildUpperHalf(QWidget* host);
    QWidget* BuildGoodsPage();
    QWidget* BuildKeywordPage();
    void BuildKeywordMenu();

    bool LoggedIn() const;
    void ShowMessage(const QString& text);
    // Asks with OK and Cancel; `then` runs on OK (at once with a question sink, else when the box closes).
    // `cancelled` runs on Cancel.
    void Ask(const QString& text, std::function<void()> then, std::function<void()> cancelled = {});
    // Asks each question in turn; `then` runs when every one was answered OK, else `cancelled`.
    void AskAll(QStringList questions, std::function<void()> then, std::function<void()> cancelled = {});
    // Runs work(stop) on `job`; done(result) on the UI thread unless a newer run replaced it.
    template <class Work, class Done> void RunJob(Job& job, Work work, Done done);

    // Empties `list` and fills it with the plans of `kind` (names, ids as item data) read on `job`.
    void ReadPlansInto(QListWidget* list, PlanKind kind, Job& job);
    void SelectSearchPlan();
    void SelectScenePlan();
    void LoadPlanFigures();
    void ClearFigures();
    void LoadPlanGoods();
    void SelectGoodsRow(int row);
    void OnGoodsTabChanged(int index);
    QString SelectedPlanId(bool scene) const;

    void StopKeywordWork();
    void SetKeywordButtons(bool enabled);
    void FillKeywords(const std::vector<PromotedKeyword>& rows);
    // The bid cells as typed, by keyword id; `batch` replaces the ticked rows' bids.
    std::vector<std::pair<std::string, std::string>> TypedBids(const QString& batch = {}) const;
    QStringList TickedWords() const;
    // Confirms and sends a submit prepared from `set`: the page-limit question, "出价异常：…", the change
    // list; sent only while `set` is still the page's set. afterDone(sent, ok) on the UI thread.
    void SendBids(const PreparedBids& bids, std::shared_ptr<const KeywordSet> set,
        std::function<void(bool sent, bool ok)> afterDone);
    void SetWriting(bool writing);

    void StartRankCheck(bool silent);
    void OnAutoRankToggled(bool on);
    void OnRankAnswer(const QString& word, const QString& slot, const QString& time);

    AppContext& m_context;
    std::shared_ptr<PlatformSession> m_session;
    std::shared_ptr<KeywordHistory> m_history;
    std::unique_ptr<KeywordRankFinder> m_finder;
    MessageSink m_messageSink;
    QuestionSink m_questionSink;

    LoginStrip* m_loginStrip = nullptr;
    QLabel* m_cash = nullptr;
    QLabel* m_coupon = nullptr;
    QLabel* m_spend = nullptr;
    QLineEdit* m_limit = nullptr;
    QPushButton* m_limitButton = nullptr;
    QPushButton* m_readButton = nullptr;
    QPushButton* m_raiseButton = nullptr;
    QTabWidget* m_planTabs = nullptr;
    QListWidget* m_searchPlans = nullptr;
    QListWidget* m_scenePlans = nullptr;
    QStackedWidget* m_lower = nullptr;
    QTabWidget* m_goodsTabs = nullptr;
    ImageGrid* m_grid = nullptr;
    PictureLoader* m_pictures = nullptr;
    ReportList* m_keywords = nullptr;
    InPlaceCellEditor* m_cellEditor = nullptr;
    QLabel* m_goodsIdLabel = nullptr;
    QCheckBox* m_tickAll = nullptr;
    QCheckBox* m_autoRank = nullptr;
    QLineEdit* m_rankInterval = nullptr;
    QLineEdit* m_batchBid = nullptr;
    QPlainTextEdit* m_addWords = nullptr;
    QLineEdit* m_addBid = nullptr;
    QPushButton* m_rankButton = nullptr;
    QPushButton* m_deleteButton = nullptr;
    QPushButton* m_reloadButton = nullptr;
    QPushButton* m_submitButton = nullptr;
    QPushButton* m_batchButton = nullptr;
    QPushButton* m_addButton = nullptr;
    QTimer* m_rankTimer = nullptr;

    // plans and goods
    std::vector<PlanGoodsRow> m_goodsRows;
    QString m_goodsPlanId; // the plan whose goods the grid shows
    QString m_goodsPlanName;
    int m_selectedGoodsRow = 0; // 1-based grid row; 0: none
    int m_loadedGoodsRow = 0; // the row whose keywords the list shows (or is loading); 0: none
    std::shared_ptr<const KeywordSet> m_keywordSet; // the list as loaded; null while none
    std::shared_ptr<const LoadedPlanFigures> m_figures; // of the plan selected now; null while none
    bool m_writing = false;
    bool m_rankSilent = false;
    int m_rankFailures = 0;

    Job m_balanceJob;
    Job m_plansJob;
    Job m_scenePlansJob;
    Job m_figuresJob;
    Job m_limitJob;
    Job m_goodsJob;
    Job m_keywordsJob;
    Job m_writeJob;
    Job m_rankJob;
};

template <class Work, class Done> inline void PromotionPage::RunJob(Job& job, Work work, Done done)
{
    job.Start([this, &job, work = std::move(work), done = std::move(done)](
                  std::stop_token stop, std::uint64_t generation) mutable {
        auto result = work(stop);
        if (stop.stop_requested())
            return;
        QMetaObject::invokeMethod(
            this,
            [this, &job, generation, done = std::move(done), result = std::move(result)]() mutable {
                if (job.IsCurrent(generation))
                    done(std::move(result));
            },
            Qt::QueuedConnection);
    });
}

} // namespace shangque
