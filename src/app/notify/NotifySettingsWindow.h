#pragma once
// The window "提醒设置", opened from the start page: where alerts go (钉钉 robot with its optional signing
// secret, 企业微信 robot, a generic webhook), which events go out, and the thresholds of the rank-drop
// and competitor alerts. "保存" writes section [notify] (and [notify_events]) of the settings file and the
// secret into the system's secret store; the secret stays in the owner-only settings file until the store
// has confirmed it (a store that refuses leaves it there, and the window says so). "发送测试消息" sends a
// test message through the boxes' current values and says what became of it.
#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace shangque {

struct AppContext;
struct NotifySettings;

class NotifySettingsWindow : public QDialog {
    Q_OBJECT
public:
    explicit NotifySettingsWindow(AppContext& context, QWidget* parent = nullptr);

    // Opens the window (one at a time) and brings it to the front.
    static NotifySettingsWindow* Open(AppContext& context);

    QLineEdit* dingTalkBox() const { return m_dingTalk; }
    QLineEdit* secretBox() const { return m_secret; }
    QLineEdit* weComBox() const { return m_weCom; }
    QLineEdit* webhookBox() const { return m_webhook; }
    QSpinBox* rankDropBox() const { return m_rankDrop; }
    QSpinBox* growthBox() const { return m_growth; }
    QCheckBox* rankDropEvents() const { return m_rankEvents; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* testButton() const { return m_test; }
    QLabel* statusLabel() const { return m_status; }

    // Writes the boxes to the settings file and the secret store; false when the file could not be written.
    // saveFinished follows once the secret store has answered (when the secret went to it).
    bool Save();
    void SendTest();

signals:
    void testFinished(const QString& result);
    void saveFinished(const QString& result);

private:
    void Load();
    NotifySettings FromBoxes() const;

    AppContext& m_context;
    QLineEdit* m_dingTalk;
    QLineEdit* m_secret;
    QLineEdit* m_weCom;
    QLineEdit* m_webhook;
    QCheckBox* m_groupEvents;
    QCheckBox* m_refundEvents;
    QCheckBox* m_competitorEvents;
    QCheckBox* m_rankEvents;
    QSpinBox* m_rankDrop;
    QSpinBox* m_growth;
    QPushButton* m_save;
    QPushButton* m_test;
    QLabel* m_status;
    bool m_secretLoaded = false; // the secret store has answered (an empty box then means "no secret")
};

} // namespace shangque
