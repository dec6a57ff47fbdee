#pragma once
// The window "物流查询需验证码": shown while the parcel-query service demands a captcha. It loads a token
// and its picture when it opens and whenever the picture is clicked; "提交 并 继续" checks the typed text.
// A refused text is shown and the window stays; an accepted one closes it. Closing it in any way emits
// closed(accepted) once, which lets the waiting lookup go on. Requests run off the UI thread.
//
//   auto* window = new TrackingCaptchaWindow(tracker->CallbackName(), this);
//   connect(window, &TrackingCaptchaWindow::closed, this,
//           [tracker](bool accepted) { tracker->CaptchaClosed(accepted); });
//   window->show();
#include <QWidget>

#include <functional>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

namespace shangque {

class TrackingCaptchaWindow : public QWidget {
    Q_OBJECT
public:
    using MessageSink = std::function<void(const QString& text)>;

    explicit TrackingCaptchaWindow(std::string callback, QWidget* parent = nullptr);

    QLineEdit* textBox() const { return m_text; }
    QLabel* pictureBox() const { return m_picture; }
    QPushButton* submitButton() const { return m_submit; }
    // The token of the picture shown ("" while none has loaded).
    const std::string& token() const { return m_token; }
    void SetMessageSink(MessageSink sink) { m_messageSink = std::move(sink); }

public slots:
    // A new token and picture.
    void LoadTrackingCaptcha();
    // "提交 并 继续".
    void SubmitTrackingCaptcha();

signals:
    // `accepted`: the service accepted a typed text; false when the window was closed without one.
    void closed(bool accepted);
    // A picture arrived (or failed to), for tests.
    void pictureLoaded(bool ok);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowMessage(const QString& text);

    std::string m_callback;
    std::string m_token;
    QLineEdit* m_text;
    QLabel* m_picture;
    QPushButton* m_submit;
    MessageSink m_messageSink;
    bool m_loading = false;
    bool m_closedSent = false;
    bool m_accepted = false;
};

} // namespace shangque
