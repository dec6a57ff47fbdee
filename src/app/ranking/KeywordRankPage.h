#pragma once
// Tab page "关键词排名" of the main window: for the goods id in the combo box and the keywords of the box
// "待查关键词" it finds the goods item's rank in each keyword's search results (KeywordRankFinder on a
// worker) and lists the rows in batches as the pages arrive. "查排名" while a lookup runs ("查询中") stops
// it. The page also splits the goods title into keywords ("按id智能拆词"), repeats lookups on a timer
// ("定时查询"), opens the history window and, from the list's menu, the rank trend of a keyword.
// Created by MainWindow with the process-wide AppContext, which holds the history and the lookup gate.
#include "jobs/JobGeneration.h"

#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace shangque {

struct AppContext;
struct KeywordLookupSummary;
struct KeywordRankRow;
class KeywordHistory;
class KeywordRankFinder;
class ReportList;
class TimedQuery;

class KeywordRankPage : public QWidget {
    Q_OBJECT
public:
    using MessageSink = std::function<void(const QString& text)>;

    explicit KeywordRankPage(AppContext& context, QWidget* parent = nullptr);
    ~KeywordRankPage() override;

    // Where the page's messages go; by default a message box.
    void SetMessageSink(MessageSink sink);

    QComboBox* goodsIdBox() const { return m_goodsId; }
    QPlainTextEdit* keywordsBox() const { return m_keywords; }
    QLineEdit* pagesBox() const { return m_pages; }
    QCheckBox* showAllBox() const { return m_showAll; }
    QCheckBox* paidOnlyBox() const { return m_paidOnly; }
    QCheckBox* clearBeforeBox() const { return m_clearBefore; }
    QCheckBox* timedBox() const { return m_timedBox; }
    QLineEdit* intervalBox() const { return m_interval; }
    QPushButton* lookupButton() const { return m_lookupButton; }
    ReportList* list() const { return m_list; }
    TimedQuery* timedQuery() const { return m_timedQuery; }
    KeywordRankFinder& finder() const { return *m_finder; }

public slots:
    // "查排名" (and every timed cycle).
    void StartRankLookup();
    // "按id智能拆词".
    void SplitTitleWords();
    // "历史记录".
    void OpenHistory();
    // "排名走势" for the current row.
    void ShowRankTrend();

private:
    class Relay;

    void BuildControls();
    void BuildMenu();
    void ShowMessage(const QString& text);
    void OnRows(std::uint64_t generation, std::vector<KeywordRankRow> rows);
    void OnStarted(std::uint64_t generation);
    void OnCleared(std::uint64_t generation);
    void OnMessage(std::uint64_t generation, const QString& text);
    void OnFinished(std::uint64_t generation, bool completed);
    void SetIdle();
    void RunTitleSplit();
    QString CurrentCell(int column) const;

    AppContext& m_context;
    std::shared_ptr<KeywordHistory> m_history;
    std::unique_ptr<KeywordRankFinder> m_finder;
    JobGeneration m_generation;
    MessageSink m_messageSink;
    bool m_splitting = false;

    QComboBox* m_goodsId = nullptr;
    QPlainTextEdit* m_keywords = nullptr;
    QLineEdit* m_pages = nullptr;
    QCheckBox* m_showAll = nullptr;
    QCheckBox* m_paidOnly = nullptr;
    QCheckBox* m_clearBefore = nullptr;
    QCheckBox* m_timedBox = nullptr;
    QLineEdit* m_interval = nullptr;
    QPushButton* m_lookupButton = nullptr;
    QPushButton* m_splitButton = nullptr;
    ReportList* m_list = nullptr;
    TimedQuery* m_timedQuery = nullptr;
};

} // namespace shangque
