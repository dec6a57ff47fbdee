#pragma once
// Tab page "搜索下拉框选词" of the main window: the merchant types root words, "挖词" empties the table and
// mines their search-box suggestions three levels deep (SuggestionMiner on a worker); the long-tail table
// grows in batches with its end kept in view, and a progress line counts the words ("已挖 1234 词，第 2/3
// 层"). "停止" ends the run at once. The table never holds blank rows. Right click copies or empties it.
// Created by MainWindow with the process-wide AppContext.
#include "jobs/JobGeneration.h"

#include <QWidget>

#include <cstddef>
#include <cstdint>
#include <memory>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace shangque {

struct AppContext;
class ImageGrid;
class SuggestionMiner;

class SuggestionPage : public QWidget {
    Q_OBJECT
public:
    explicit SuggestionPage(AppContext& context, QWidget* parent = nullptr);
    ~SuggestionPage() override;

    // The table's rows, the header row included: the words shown plus 1.
    int TableRows() const;
    // The last data row written.
    int RowCounter() const;

    QPlainTextEdit* rootWordsBox() const { return m_rootWords; }
    QCheckBox* goodsTotalBox() const { return m_goodsTotals; }
    QPushButton* mineButton() const { return m_mineButton; }
    QPushButton* stopButton() const { return m_stopButton; }
    ImageGrid* table() const { return m_table; }
    QLabel* progressLabel() const { return m_progress; }

public slots:
    void StartMining();
    void StopMining();
    void CopySelected();
    void CopyAll();
    void ClearTable();

private:
    class Relay;
    static constexpr std::size_t kRowsPerBatch = 300;

    void BuildControls();
    void ShowTableMenu(const QPoint& position);
    void FlushRows(std::uint64_t generation);
    void OnFinished(std::uint64_t generation, const QString& message);
    void OnLevel(std::uint64_t generation, int root, int roots, int level);
    void ShowProgress();
    // Shows up to `limit` rows that arrived; true when more are waiting.
    bool TakePendingRows(std::size_t limit = SIZE_MAX);
    void SetTableRows(int rows);
    void SetIdle();

    AppContext& m_context;
    QPlainTextEdit* m_rootWords = nullptr;
    QCheckBox* m_goodsTotals = nullptr;
    QPushButton* m_mineButton = nullptr;
    QPushButton* m_stopButton = nullptr;
    ImageGrid* m_table = nullptr;
    QLabel* m_progress = nullptr;
    int m_root = 0, m_roots = 0, m_level = 0; // where the run is, for the progress line

    JobGeneration m_generation;
    std::shared_ptr<Relay> m_relay; // the sink of the current run
    std::unique_ptr<SuggestionMiner> m_miner; // declared last: stopped and joined first
};

} // namespace shangque
