#pragma once
// Tab page "对手监控" of the main window: the merchant looks up other shops' goods by goods id (one a line),
// sees each one's main picture, sales, daily sales, creation date, days online and price in the grid, marks
// the goods to watch with a click on "是否监控" (a red "√"), and opens a goods item's samples with the blue
// "查看记录". Marked goods are sampled by CompetitorMonitor at the interval of the box "分钟监控一次销量" and
// at the start of every day; "监控历史" brings back every goods item ever marked.
// Under the grid two lines: the last refresh at a glance ("最近采样 14:30，12个宝贝中11个成功，未采到：…") and
// the status (failed look-ups and refusals in red, "平台要求验证，下次检查 15:30" while the platform makes the
// monitor slow down, "已继续上次的监控：12个宝贝" after a start that resumed the marks and the timer).
// Created by MainWindow with the process-wide AppContext.
#include "jobs/WatchBackoff.h"

#include <QString>
#include <QWidget>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QMenu;
class QModelIndex;
class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace shangque {

struct AppContext;
class CompetitorMonitor;
struct CompetitorRow;
struct CompetitorSampleEvent;
struct RefreshSummary;
class ImageGrid;
class PictureLoader;

class CompetitorPage : public QWidget {
    Q_OBJECT
public:
    // A message (shown in a box by default).
    using MessageSink = std::function<void(const QString& text)>;
    // Asks the delete question and calls `agreed` if the merchant agrees (by default a window-modal box
    // with OK and Cancel that does not block).
    using Confirm = std::function<void(const QString& question, std::function<void()> agreed)>;
    // Each stored sample, on the UI thread (alerts hook in here).
    using SampleObserver = std::function<void(const CompetitorSampleEvent& sample)>;

    explicit CompetitorPage(AppContext& context, QWidget* parent = nullptr);
    ~CompetitorPage() override;

    void SetMessageSink(MessageSink sink) { m_messageSink = std::move(sink); }
    void SetConfirm(Confirm confirm) { m_confirm = std::move(confirm); }
    // Where a goods item's records open (default: the sales record window).
    void SetSampleObserver(SampleObserver observer) { m_sampleObserver = std::move(observer); }
    void SetRecordOpener(std::function<void(const QString& goodsId)> opener) { m_recordOpener = std::move(opener); }

    QPlainTextEdit* goodsIdBox() const { return m_goodsIds; }
    QLineEdit* intervalBox() const { return m_interval; }
    QPushButton* queryButton() const { return m_queryButton; }
    QPushButton* historyButton() const { return m_historyButton; }
    QPushButton* monitorAllButton() const { return m_monitorAllButton; }
    ImageGrid* grid() const { return m_grid; }
    QMenu* gridMenu() const { return m_menu; }
    QTimer* refreshTimer() const { return m_refreshTimer; }
    QTimer* clockTimer() const { return m_clockTimer; }
    PictureLoader* pictures() const { return m_pictures; }
    CompetitorMonitor& monitor() const { return *m_monitor; }
    QLabel* healthLine() const { return m_health; }
    QLabel* statusLine() const { return m_status; }

public slots:
    void Query();
    void MonitorAll();
    void LoadHistory();
    void PasteGoodsIds();
    void OpenShopGoodsWindow();
    // A click on a grid cell: "是否监控" toggles, "查看记录" opens the records.
    void CellClicked(int row, int column);
    // The grid menu's items.
    void CopyGoodsId();
    void OpenGoodsPage();
    void DeleteRow();
    void DeleteRecords();
    void ClearGrid();
    void CopyAll();
    // At start (queued by the constructor): when the start page's option is on, the goods marked at the
    // last exit are looked up and marked again and the refresh timer runs again with its period.
    void ResumeLastMonitoring();

private:
    class LookupRelay;
    class RefreshRelay;

    void BuildControls();
    // False when nothing started (no ids, or a look-up runs).
    bool StartLookup(std::vector<std::string> ids);
    void FlushLookup();
    void FlushRefresh();
    void AppendRow(const CompetitorRow& row);
    void ShowMarked(int row);
    void Renumber();
    void StartRefresh();
    void SyncRefreshTimer();
    void ShowMessage(const QString& text);
    void ShowStatus(const QString& text, bool failure);
    void RefreshDone(const RefreshSummary& summary);
    // Keeps the marks and the timer's period in the settings file, for the next start.
    void SaveWatchState();
    int SelectedRow(const char* message);
    int RowOfKey(std::uint64_t key) const;
    void RemoveGridRow(int row);

    AppContext& m_context;
    QPlainTextEdit* m_goodsIds = nullptr;
    QLineEdit* m_interval = nullptr;
    QPushButton* m_queryButton = nullptr;
    QPushButton* m_historyButton = nullptr;
    QPushButton* m_monitorAllButton = nullptr;
    ImageGrid* m_grid = nullptr;
    QMenu* m_menu = nullptr;
    QTimer* m_refreshTimer = nullptr;
    QTimer* m_clockTimer = nullptr;
    QLabel* m_health = nullptr;
    QLabel* m_status = nullptr;
    PictureLoader* m_pictures = nullptr;
    MessageSink m_messageSink;
    Confirm m_confirm;
    SampleObserver m_sampleObserver;
    std::function<void(const QString&)> m_recordOpener;
    std::vector<std::uint64_t> m_rowKeys; // one per grid row: where a late picture goes
    std::uint64_t m_nextKey = 0;
    WatchBackoff m_backoff { std::chrono::minutes(30) }; // the refresh timer's interval after refusals
    // While the marks of the last exit are looked up again: their ids, and the timer's period then.
    bool m_resuming = false;
    std::vector<std::string> m_resumeIds;
    std::int64_t m_resumePeriodMs = 0;
    int m_lookupFailures = 0;
    QString m_firstLookupFailure;

    std::shared_ptr<LookupRelay> m_lookupRelay;
    std::shared_ptr<RefreshRelay> m_refreshRelay;
    std::unique_ptr<CompetitorMonitor> m_monitor; // last: its workers stop first
};

} // namespace shangque
