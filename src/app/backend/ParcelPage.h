#pragma once
// Tab page "物流监控" of the main window: tracking numbers pasted one per line are cleaned, looked up with
// the parcel-query service (ParcelTracker on a worker) and listed with their signed mark and records.
// When the service demands a captcha the page opens TrackingCaptchaWindow; the lookup waits until it is
// closed. "停止" stops the lookup at once, closes an open captcha window and gives the query button back.
#include "jobs/Job.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace shangque {

struct AppContext;
class ParcelTracker;
class ReportList;
class TrackingCaptchaWindow;

class ParcelPage : public QWidget {
    Q_OBJECT
public:
    using MessageSink = std::function<void(const QString& text)>;

    explicit ParcelPage(AppContext& context, QWidget* parent = nullptr);
    ~ParcelPage() override;

    QPlainTextEdit* numbersBox() const { return m_numbers; }
    QComboBox* courierBox() const { return m_courier; }
    QPushButton* queryButton() const { return m_queryButton; }
    QPushButton* stopButton() const { return m_stopButton; }
    QLabel* countLabel() const { return m_count; }
    ReportList* list() const { return m_list; }
    // The open captcha window, nullptr when none is open.
    TrackingCaptchaWindow* captchaWindow() const;
    ParcelTracker& tracker() const { return *m_tracker; }

    void SetMessageSink(MessageSink sink) { m_messageSink = std::move(sink); }

public slots:
    // The query button.
    void RunParcelLookup();
    // "停止".
    void StopLookup();

private:
    class Relay;
    friend class Relay;
    struct CourierChoice {
        std::mutex mutex;
        std::string item;
    };

    void ShowMessage(const QString& text);
    void Flush(const Relay* relay);
    void OpenCaptchaWindow(const std::string& number);
    void CloseCaptchaWindow();

    AppContext& m_context;
    std::shared_ptr<ParcelTracker> m_tracker;
    std::shared_ptr<CourierChoice> m_courierChoice = std::make_shared<CourierChoice>();
    QPlainTextEdit* m_numbers = nullptr;
    QComboBox* m_courier = nullptr;
    QPushButton* m_queryButton = nullptr;
    QPushButton* m_stopButton = nullptr;
    QLabel* m_count = nullptr;
    ReportList* m_list = nullptr;
    QPointer<TrackingCaptchaWindow> m_captchaWindow;
    std::string m_captchaNumber; // the number the open captcha window is for
    MessageSink m_messageSink;
    std::shared_ptr<Relay> m_relay;
    Job m_job;
};

} // namespace shangque
