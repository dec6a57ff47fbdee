#pragma once
// Tab page "订单管理 一键空包" of the main window: its order list. "获取订单" fetches the shop's orders that
// wait for shipment (PendingOrders on a worker) and lists each with its details as they arrive; at the end
// every row is ticked; "停止" ends a run at once and keeps the rows already listed. The list's menu
// copies order numbers, addresses and goods ids, opens the goods page,
// exports and clears. Receivers' data stays in the list: it leaves only by the merchant's copy or export.
#include "jobs/Job.h"

#include <QString>
#include <QWidget>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

class QCheckBox;
class QPushButton;

namespace shangque {

struct AppContext;
class LoginStrip;
class ReportList;

class OrderPage : public QWidget {
    Q_OBJECT
public:
    using MessageSink = std::function<void(const QString& text)>;

    explicit OrderPage(AppContext& context, QWidget* parent = nullptr);
    ~OrderPage() override;

    // The login button and login-state label of the page (the label reads "未登录" until a login).
    LoginStrip* loginStrip() const { return m_loginStrip; }
    QPushButton* fetchButton() const { return m_fetchButton; }
    QPushButton* stopButton() const { return m_stopButton; }
    QCheckBox* selectAllBox() const { return m_selectAll; }
    ReportList* list() const { return m_list; }
    bool IsFetching() const;

    // Where the page's messages go; by default a NoticeBox.
    void SetMessageSink(MessageSink sink) { m_messageSink = std::move(sink); }

public slots:
    // "获取订单".
    void FetchPendingOrders();
    // "停止": ends the run at once; the rows listed so far stay.
    void StopFetch();

private:
    class Relay;
    friend class Relay;

    void ShowMessage(const QString& text);
    void Flush(const Relay* relay);
    void SelectAll(bool checked);
    // "收货信息" as wide as its longest text (never narrower than at start).
    void FitReceiverColumn();
    QString CurrentCell(int column) const;

    AppContext& m_context;
    LoginStrip* m_loginStrip;
    QPushButton* m_fetchButton = nullptr;
    QPushButton* m_stopButton = nullptr;
    QCheckBox* m_selectAll = nullptr;
    ReportList* m_list = nullptr;
    MessageSink m_messageSink;
    std::shared_ptr<std::atomic<bool>> m_loggedIn = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<Relay> m_relay;
    Job m_job;
};

} // namespace shangque
