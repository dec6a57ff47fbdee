#pragma once
// Tab page "类目排名" of the main window: the merchant picks up to three category levels (lists loaded when
// a box opens), enters goods ids (one per line) and the page shows where each goods item stands in each
// level's listing (CategoryRankFinder on a worker), with red ranks and a blue "推广位" for paid hits, and the
// main pictures fetched a few at a time beside the lookup. Each goods id's ranks go into the category rank
// history ("历史记录" opens its window). "定时查询" repeats the lookup; a cycle that finds the previous one
// still running stops it first, so two lookups never fill the grid at once.
// Created by MainWindow with the process-wide AppContext.
#include "jobs/JobGeneration.h"

#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>

class QCheckBox;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;

namespace shangque {

struct AppContext;
class CategoryComboBox;
class CategoryHistory;
class CategoryRankFinder;
class ImageGrid;
class PictureLoader;
class TimedQuery;

class CategoryRankPage : public QWidget {
    Q_OBJECT
public:
    // A message and its box caption ("" for the default one).
    using MessageSink = std::function<void(const QString& text, const QString& caption)>;

    explicit CategoryRankPage(AppContext& context, QWidget* parent = nullptr);
    ~CategoryRankPage() override;

    // Where the page's messages go; by default message boxes.
    void SetMessageSink(MessageSink sink);
    // The goods-id box's new text (the history window's "单个查询" and "全部查询").
    void SetGoodsIdText(const QString& text);

    CategoryComboBox* levelBox(int level) const { return m_levels[level - 1]; }
    QPlainTextEdit* goodsIdBox() const { return m_goodsIds; }
    QCheckBox* listAllBox() const { return m_listAll; }
    QCheckBox* paidOnlyBox() const { return m_paidOnly; }
    QCheckBox* timedBox() const { return m_timedBox; }
    QLineEdit* intervalBox() const { return m_interval; }
    QPushButton* queryButton() const { return m_queryButton; }
    QPushButton* stopButton() const { return m_stopButton; }
    ImageGrid* grid() const { return m_grid; }
    QMenu* gridMenu() const { return m_menu; }
    TimedQuery* timedQuery() const { return m_timedQuery; }
    PictureLoader* pictures() const { return m_pictures; }
    CategoryRankFinder& finder() const { return *m_finder; }
    CategoryHistory& history() const { return *m_history; }

public slots:
    // The query button.
    void StartLookup();
    // "停止".
    void StopLookup();
    // "历史记录".
    void OpenHistory();
    // The grid menu's items.
    void CopyGoodsId();
    void OpenGoodsPage();
    void ClearGrid();
    void CopyToExcel();

private:
    class Relay;

    void BuildControls();
    void LoadLevel(int level);
    void RunTimedCycle();
    void Launch(bool silent);
    void Flush(std::uint64_t generation);
    void ShowMessage(const QString& text, const QString& caption = {});

    AppContext& m_context;
    CategoryComboBox* m_levels[3] = {};
    QPlainTextEdit* m_goodsIds = nullptr;
    QCheckBox* m_listAll = nullptr;
    QCheckBox* m_paidOnly = nullptr;
    QCheckBox* m_timedBox = nullptr;
    QLineEdit* m_interval = nullptr;
    QPushButton* m_queryButton = nullptr;
    QPushButton* m_stopButton = nullptr;
    ImageGrid* m_grid = nullptr;
    QMenu* m_menu = nullptr;
    TimedQuery* m_timedQuery = nullptr;
    PictureLoader* m_pictures = nullptr;
    MessageSink m_messageSink;

    JobGeneration m_generation;
    std::shared_ptr<Relay> m_relay;
    std::shared_ptr<CategoryHistory> m_history;
    std::unique_ptr<CategoryRankFinder> m_finder; // last: stopped and joined first
};

} // namespace shangque
