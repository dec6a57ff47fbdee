#pragma once
// Tab page "店铺数据" of the main window: "读取昨日数据" reads yesterday's traffic of the shop's top 100
// goods (ShopDailyData on a worker, the button disabled meanwhile) into a list the merchant sorts and
// exports every day. A failed or expired login is reported with its reason, never shown as an empty shop.
// Each good read is kept (ShopDataHistory); "历史走势" shows a goods item's stored days and their chart.
#include "jobs/Job.h"

#include <QString>
#include <QWidget>

#include <QPointer>

#include <functional>
#include <string>

class QPushButton;

namespace shangque {

struct AppContext;
class LoginStrip;
class ReportList;
struct ShopDataRead;
class ShopDataHistoryWindow;

class ShopDataPage : public QWidget {
    Q_OBJECT
public:
    using MessageSink = std::function<void(const QString& text)>;

    explicit ShopDataPage(AppContext& context, QWidget* parent = nullptr);
    ~ShopDataPage() override;

    // The login button and login-state label of the page (the label reads "未登录" until a login).
    LoginStrip* loginStrip() const { return m_loginStrip; }
    QPushButton* readButton() const { return m_readButton; }
    QPushButton* historyButton() const { return m_historyButton; }
    // The "历史走势" window once opened, else nullptr.
    ShopDataHistoryWindow* historyWindow() const;
    ReportList* list() const { return m_list; }
    void SetMessageSink(MessageSink sink) { m_messageSink = std::move(sink); }

public slots:
    // "读取昨日数据".
    void ReadYesterdayData();
    // "历史走势".
    void OpenHistory();

private:
    void ShowMessage(const QString& text);
    void ShowResult(std::uint64_t generation, const ShopDataRead& read, const std::string& storeError);

    AppContext& m_context;
    LoginStrip* m_loginStrip;
    QPushButton* m_readButton = nullptr;
    QPushButton* m_historyButton = nullptr;
    QPointer<ShopDataHistoryWindow> m_historyWindow;
    ReportList* m_list = nullptr;
    MessageSink m_messageSink;
    Job m_job;
};

} // namespace shangque
