#pragma once
// Tab page "开团提醒" of the main window: watches one shop for open group orders (GroupOrderWatcher on a
// worker, a cycle at start and then every interval) and lists them; the first new group order of each
// goods item carries a star and, with "有开团声音提示" ticked, the alert sound. A click on a row shows the
// goods item's main picture (fetched off the UI thread). "同时监控新退款→限登录的店铺" also starts the
// after-sales watch of the tab "新退款提醒". When the platform refuses the watch (a verification demand), the
// interval doubles up to an hour ("平台要求验证，下次检查 HH:MM") and one alert goes out; a good cycle brings
// the merchant's interval back. A watch running at the program's end starts again at the next start.
// Created by MainWindow with the process-wide AppContext.
#include "jobs/JobGeneration.h"
#include "jobs/WatchBackoff.h"

#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QIcon;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace shangque {

struct AppContext;
class GroupOrderWatcher;
class MonitorAlertSound;
class RefundPage;
class ReportList;

class GroupOrderPage : public QWidget {
    Q_OBJECT
public:
    using MessageSink = std::function<void(const QString& text)>;
    static constexpr const char* kStartCaption = "开始监控";
    static constexpr const char* kBusyCaption = "监控中...";

    explicit GroupOrderPage(AppContext& context, QWidget* parent = nullptr);
    ~GroupOrderPage() override;

    // Message boxes go here instead (tests).
    void SetMessageSink(MessageSink sink) { m_messageSink = std::move(sink); }
    // The after-sales tab that "同时监控新退款" starts; found in the main window when not set.
    void SetRefundPage(RefundPage* page) { m_refundPage = page; }

    QComboBox* shopBox() const { return m_shopBox; }
    QLineEdit* intervalBox() const { return m_interval; }
    QCheckBox* soundBox() const { return m_soundBox; }
    QCheckBox* refundBox() const { return m_refundBox; }
    QPushButton* startButton() const { return m_startButton; }
    QPushButton* stopButton() const { return m_stopButton; }
    QPushButton* pasteButton() const { return m_pasteButton; }
    QPushButton* clearButton() const { return m_clearButton; }
    QLabel* shopLabel() const { return m_shopLabel; }
    QLabel* pictureBox() const { return m_picture; }
    QLabel* statusLabel() const { return m_status; }
    ReportList* list() const { return m_list; }
    QTimer* timer() const { return m_timer; }
    MonitorAlertSound* sound() const { return m_sound; }
    GroupOrderWatcher& watcher() const { return *m_watcher; }
    // The star of a goods item's first new group order.
    static QIcon StarIcon();

public slots:
    void StartWatching();
    void StopWatching();
    // Shows the main picture of the row's goods item.
    void ShowPicture(int row);

private:
    class Relay;

    void BuildControls();
    void Flush(std::uint64_t generation);
    void CopyJoinLink();
    void ShowMessage(const QString& text);
    void ShowNotice(const QString& text); // through NoticeBox with its caption "友情提醒"
    RefundPage* FindRefundPage() const;

    AppContext& m_context;
    std::unique_ptr<GroupOrderWatcher> m_watcher;
    std::shared_ptr<Relay> m_relay;
    JobGeneration m_generation;
    WatchBackoff m_backoff { std::chrono::minutes(5) }; // the timer's period under the platform's refusals
    std::uint64_t m_pictureRequest = 0;
    QString m_watchedShop; // the shop of the rows in the list ("复制参团链接")
    QString m_note; // a line the status keeps through the next cycle ("已继续上次的监控")
    bool m_clearPending = false; // a cycle started: its first row (or its good end) replaces the list
    RefundPage* m_refundPage = nullptr;

    QComboBox* m_shopBox = nullptr;
    QPushButton* m_pasteButton = nullptr;
    QPushButton* m_clearButton = nullptr;
    QLineEdit* m_interval = nullptr;
    QCheckBox* m_soundBox = nullptr;
    QCheckBox* m_refundBox = nullptr;
    QPushButton* m_startButton = nullptr;
    QPushButton* m_stopButton = nullptr;
    QLabel* m_shopLabel = nullptr;
    QLabel* m_picture = nullptr;
    QLabel* m_status = nullptr;
    ReportList* m_list = nullptr;
    QTimer* m_timer = nullptr;
    MonitorAlertSound* m_sound = nullptr;
    MessageSink m_messageSink;
};

} // namespace shangque
