#pragma once
// Tab page "新退款提醒" of the main window: watches the logged-in shop's after-sales list for new refund
// applications (AfterSalesWatcher on a worker, a pass at start and every 2 minutes) and lists each new one,
// with an alert sound when "有新的售后声音提醒" is ticked. The list is the watcher's memory: "清空" makes
// the next pass list everything again (alerts are not repeated: AppNotifier remembers them). The group-order
// tab can start the watch too (StartWatching). A refused poll backs off ("平台要求验证，下次检查 HH:MM"); a
// watch running at the program's end starts again at the next start, once the shop is logged in.
// Created by MainWindow with the process-wide AppContext.
#include "jobs/WatchBackoff.h"

#include <QMetaObject>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QPushButton;
class QTimer;

namespace shangque {

struct AppContext;
class AfterSalesWatcher;
class LoginStrip;
class MonitorAlertSound;
class ReportList;

class RefundPage : public QWidget {
    Q_OBJECT
public:
    using MessageSink = std::function<void(const QString& text)>;
    static constexpr const char* kIdleCaption = "监控";
    static constexpr const char* kBusyCaption = "监控中...";

    explicit RefundPage(AppContext& context, QWidget* parent = nullptr);
    ~RefundPage() override;

    // Message boxes go here instead (tests).
    void SetMessageSink(MessageSink sink) { m_messageSink = std::move(sink); }

    // The login button and login-state label of the page (the label reads "未登录" until a login).
    LoginStrip* loginStrip() const { return m_loginStrip; }
    QCheckBox* soundBox() const { return m_soundBox; }
    QPushButton* startButton() const { return m_startButton; }
    QPushButton* stopButton() const { return m_stopButton; }
    ReportList* list() const { return m_list; }
    QTimer* timer() const { return m_timer; }
    QLabel* statusLabel() const { return m_status; }
    MonitorAlertSound* sound() const { return m_sound; }
    AfterSalesWatcher& watcher() const { return *m_watcher; }

    bool IsWatching() const;

public slots:
    // The start button: "请先登录拼多多" unless logged in; else a pass now and every 2 minutes.
    void StartWatching();
    // "停止": no more passes; a running pass finishes.
    void StopWatching();
    // "清空".
    void ClearList();

private:
    class Relay;

    void BuildControls();
    void Flush();
    void Tick();
    void ShowMessage(const QString& text);
    bool LoggedIn() const;
    void Resume();

    AppContext& m_context;
    LoginStrip* m_loginStrip;
    std::unique_ptr<AfterSalesWatcher> m_watcher;
    std::shared_ptr<Relay> m_relay;
    QCheckBox* m_soundBox = nullptr;
    QPushButton* m_startButton = nullptr;
    QPushButton* m_stopButton = nullptr;
    ReportList* m_list = nullptr;
    QLabel* m_status = nullptr;
    QTimer* m_timer = nullptr;
    MonitorAlertSound* m_sound = nullptr;
    MessageSink m_messageSink;
    WatchBackoff m_backoff { std::chrono::milliseconds(120000) }; // the poll's period under refusals
    QMetaObject::Connection m_resumeOnLogin;
    QString m_note; // a line the status keeps through the first pass ("已继续上次的监控")
};

} // namespace shangque
