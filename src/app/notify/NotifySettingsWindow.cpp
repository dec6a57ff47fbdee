/*
 * Builds the "提醒设置" dialog and moves its values between the boxes, the settings file, the system
 * secret store and AppNotifier. The constructor lays out the boxes and calls Load, which fills
 * them from the file at once and from the secret store when that store answers later. Save checks
 * the webhook addresses and writes the file with a copy of the secret. It reloads the notifier,
 * then writes the secret store and removes the file's copy only once the store confirms. SendTest
 * sends the boxes' unsaved values through AppNotifier, and Open keeps to one window at a time
 * through a static QPointer.
 */
#include "notify/NotifySettingsWindow.h"

#include "frame/AppContext.h"
#include "frame/AppSettingsFile.h"
#include "frame/MainWindow.h"
#include "frame/QtText.h"
#include "notify/AppNotifier.h"
#include "notify/NotifySettings.h"
#include "store/SettingsFile.h"
#include "web/PasswordKeychain.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace shangque {

namespace {

// Trimmed so that spaces pasted around an address or secret never reach the settings or the
// webhook checks.
std::string S(const QLineEdit* box)
{
    return box->text().trimmed().toStdString();
}

// A QPointer turns null when its window is destroyed, and WA_DeleteOnClose destroys the window on
// close, so the next Open builds a fresh one.
QPointer<NotifySettingsWindow>& OpenWindow()
{
    static QPointer<NotifySettingsWindow> window;
    return window;
}

} // namespace

NotifySettingsWindow::NotifySettingsWindow(AppContext& context, QWidget* parent)
    : QDialog(parent)
    , m_context(context)
{
    setWindowTitle(QStringLiteral("提醒设置"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(560, 460);

    auto* robots = new QGroupBox(QStringLiteral("发送到（离开电脑时也能收到）"), this);
    auto* form = new QFormLayout(robots);
    m_dingTalk = new QLineEdit(robots);
    m_dingTalk->setPlaceholderText(QStringLiteral("https://oapi.dingtalk.com/robot/send?access_token=…"));
    m_secret = new QLineEdit(robots);
    m_secret->setEchoMode(QLineEdit::Password);
    m_secret->setPlaceholderText(QStringLiteral("机器人安全设置为“加签”时填写，保存在系统密钥库"));
    m_weCom = new QLineEdit(robots);
    m_weCom->setPlaceholderText(QStringLiteral("https://qyapi.weixin.qq.com/cgi-bin/webhook/send?key=…"));
    m_webhook = new QLineEdit(robots);
    m_webhook->setPlaceholderText(QStringLiteral("接收 JSON 的网址（可选）"));
    form->addRow(QStringLiteral("钉钉机器人地址："), m_dingTalk);
    form->addRow(QStringLiteral("钉钉加签密钥："), m_secret);
    form->addRow(QStringLiteral("企业微信机器人地址："), m_weCom);
    form->addRow(QStringLiteral("通用网络钩子："), m_webhook);

    auto* events = new QGroupBox(QStringLiteral("提醒哪些事"), this);
    auto* eventLayout = new QFormLayout(events);
    m_groupEvents = new QCheckBox(QStringLiteral("新开团"), events);
    m_refundEvents = new QCheckBox(QStringLiteral("新退款申请"), events);
    m_competitorEvents = new QCheckBox(QStringLiteral("对手销量增长达到"), events);
    m_rankEvents = new QCheckBox(QStringLiteral("定时查排名时排名下降达到"), events);
    m_growth = new QSpinBox(events);
    // The minimum of 1 keeps a zero threshold out of the settings; Load clamps stored values into
    // this range.
    m_growth->setRange(1, 1000000);
    m_growth->setSuffix(QStringLiteral(" 件"));
    m_rankDrop = new QSpinBox(events);
    m_rankDrop->setRange(1, 3000);
    m_rankDrop->setSuffix(QStringLiteral(" 名（或掉出查询页）"));
    auto* firstRow = new QHBoxLayout;
    firstRow->addWidget(m_groupEvents);
    firstRow->addWidget(m_refundEvents);
    firstRow->addStretch();
    eventLayout->addRow(firstRow);
    eventLayout->addRow(m_competitorEvents, m_growth);
    eventLayout->addRow(m_rankEvents, m_rankDrop);
    auto* note = new QLabel(QStringLiteral("买家手机号只显示前3位和后4位，姓名只显示第一个字。"), events);
    note->setStyleSheet(QStringLiteral("color: gray"));
    eventLayout->addRow(note);

    m_status = new QLabel(this);
    m_status->setWordWrap(true);
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_save = new QPushButton(QStringLiteral("保存"), this);
    m_test = new QPushButton(QStringLiteral("发送测试消息"), this);
    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_test);
    buttons->addStretch();
    buttons->addWidget(m_save);
    buttons->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(robots);
    layout->addWidget(events);
    layout->addWidget(m_status, 1);
    layout->addLayout(buttons);

    connect(m_save, &QPushButton::clicked, this, &NotifySettingsWindow::Save);
    connect(m_test, &QPushButton::clicked, this, &NotifySettingsWindow::SendTest);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    Load();
}

NotifySettingsWindow* NotifySettingsWindow::Open(AppContext& context)
{
    QPointer<NotifySettingsWindow>& window = OpenWindow();
    if (!window) {
        // Parented to the main window, the dialog is destroyed with it; the Qt::Window flag keeps
        // it a separate top-level window.
        window = new NotifySettingsWindow(context, context.mainWindow);
        window->setWindowFlag(Qt::Window);
    }
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

void NotifySettingsWindow::Load()
{
    SettingsFile file = AppSettingsFile(m_context);
    file.Load();
    const NotifySettings settings = NotifySettings::Load(file);
    m_dingTalk->setText(Q(settings.dingtalk_webhook));
    m_weCom->setText(Q(settings.wecom_webhook));
    m_webhook->setText(Q(settings.generic_webhook));
    m_rankDrop->setValue(settings.rank_drop_places);
    // The stored threshold is a long long, so it is clamped before the cast to int: a stored
    // 5,000,000 shows as 1,000,000 instead of overflowing.
    m_growth->setValue(static_cast<int>(std::min<long long>(settings.competitor_growth, m_growth->maximum())));
    const NotifyEventChoice choice = LoadNotifyEventChoice(file);
    m_groupEvents->setChecked(choice.group_orders);
    m_refundEvents->setChecked(choice.refunds);
    m_competitorEvents->setChecked(choice.competitors);
    m_rankEvents->setChecked(choice.rank_drops);
    // a secret the store could not take stays in the (owner-only) settings file: it counts until the store has it
    const QString fileSecret = Q(file.Get(NotifySettings::kSection, "dingtalk_secret"));
    if (!fileSecret.isEmpty())
        m_secret->setText(fileSecret);
    // The answer comes later and the user may have typed in the meantime, so it only fills an
    // empty box, and the file's copy set above wins. m_secretLoaded becomes true only on a
    // successful read.
    PasswordKeychain().ReadChecked(
        QString::fromLatin1(AppNotifier::kSecretKey), this, [this](bool ok, const QString& secret) {
            if (!ok)
                return; // a failed read says nothing about what is kept: "保存" leaves the store alone
            if (m_secret->text().isEmpty())
                m_secret->setText(secret);
            m_secretLoaded = true;
        });
}

// Used by both Save and SendTest, so a test goes through the unsaved values, secret included.
NotifySettings NotifySettingsWindow::FromBoxes() const
{
    NotifySettings settings;
    settings.dingtalk_webhook = S(m_dingTalk);
    settings.dingtalk_secret = S(m_secret);
    settings.wecom_webhook = S(m_weCom);
    settings.generic_webhook = S(m_webhook);
    settings.rank_drop_places = m_rankDrop->value();
    settings.competitor_growth = m_growth->value();
    return settings;
}

bool NotifySettingsWindow::Save()
{
    const NotifySettings settings = FromBoxes();
    QStringList problems;
    std::string problem;
    // Each entry holds a reference into settings plus the flag passed to IsUsableWebhook: true for
    // the 钉钉 and 企业微信 robots, false for the generic webhook. Blank boxes are not checked.
    const std::pair<const std::string&, bool> urls[] = { { settings.dingtalk_webhook, true },
        { settings.wecom_webhook, true }, { settings.generic_webhook, false } };
    for (const auto& [url, robot] : urls)
        if (!url.empty() && !IsUsableWebhook(url, robot, &problem))
            problems << Q(problem);
    if (!problems.isEmpty()) {
        // Every problem is listed, joined by "；", and nothing is written.
        m_status->setText(QStringLiteral("未保存：") + problems.join(QStringLiteral("；")));
        return false;
    }
    SettingsFile file = AppSettingsFile(m_context);
    // The file is loaded first, so the Set and Remove calls below edit its current content instead
    // of starting from empty.
    if (!file.Load()) {
        m_status->setText(QStringLiteral("未保存：设置文件无法读取。"));
        return false;
    }
    const QString secret = m_secret->text().trimmed();
    // The secret goes into the secret store. Until the store has confirmed it, it is kept in the settings
    // file (owner-only), so a store that refuses or never answers loses nothing.
    const bool storeIt = m_secretLoaded || !secret.isEmpty(); // after a failed read an empty box means nothing
    // A filled box always gets a file copy. An empty box removes the copy only after a successful
    // store read. After a failed read the file is left as it is.
    if (!secret.isEmpty())
        file.Set(NotifySettings::kSection, "dingtalk_secret", secret.toStdString());
    else if (m_secretLoaded)
        file.Remove(NotifySettings::kSection, "dingtalk_secret");
    settings.Store(file);
    NotifyEventChoice choice;
    choice.group_orders = m_groupEvents->isChecked();
    choice.refunds = m_refundEvents->isChecked();
    choice.competitors = m_competitorEvents->isChecked();
    choice.rank_drops = m_rankEvents->isChecked();
    StoreNotifyEventChoice(file, choice);
    if (!file.Save()) {
        m_status->setText(QStringLiteral("未保存：设置文件无法写入。"));
        return false;
    }
    // The notifier is reloaded as soon as the file is written, so new addresses and events take
    // effect without waiting for the secret store.
    AppNotifier::Of(m_context).Reload();
    // On this path the secret store is untouched and saveFinished is never emitted.
    if (!storeIt) {
        m_status->setText(QStringLiteral("已保存。"));
        return true;
    }
    m_status->setText(QStringLiteral("已保存设置，正在把加签密钥存入系统密钥库…"));
    // An empty secret reaches this point only after a successful read, meaning the user cleared
    // the box; a failure then is reported as the old secret not being deleted.
    PasswordKeychain().Write(QString::fromLatin1(AppNotifier::kSecretKey), secret, this, [this, secret](bool ok) {
        if (!ok) {
            m_status->setText(secret.isEmpty()
                    ? QStringLiteral("已保存。系统密钥库未能删除旧的加签密钥。")
                    : QStringLiteral("已保存，但系统密钥库拒绝保存加签密钥：密钥保存在仅本用户可读的设置文件里。"));
            emit saveFinished(m_status->text());
            return;
        }
        // the store has it: now, and only now, the file's copy goes
        SettingsFile file = AppSettingsFile(m_context);
        bool removed = true;
        // The file is loaded afresh and its copy is removed only if it still equals this secret,
        // so a newer secret written by a later Save in the meantime is kept.
        if (file.Load() && file.Get(NotifySettings::kSection, "dingtalk_secret") == secret.toStdString()) {
            file.Remove(NotifySettings::kSection, "dingtalk_secret");
            removed = file.Save();
        }
        m_secretLoaded = true;
        m_status->setText(removed ? QStringLiteral("已保存。")
                                  : QStringLiteral("已保存。加签密钥已存入系统密钥库，但设置文件里的副本未能删除。"));
        // A second reload, now that the secret store holds the secret.
        AppNotifier::Of(m_context).Reload();
        emit saveFinished(m_status->text());
    });
    // True means the file was written; the secret store's outcome arrives later through
    // saveFinished.
    return true;
}

void NotifySettingsWindow::SendTest()
{
    // Disabled until the done callback runs, so two tests never overlap; an empty failures string
    // means every channel took the message.
    m_test->setEnabled(false);
    m_status->setText(QStringLiteral("正在发送测试消息…"));
    AppNotifier::Of(m_context).SendTest(FromBoxes(), this, [this](const QString& failures) {
        m_test->setEnabled(true);
        const QString text = failures.isEmpty() ? QStringLiteral("测试消息已发送，请到群里查看。")
                                                : QStringLiteral("测试消息发送失败：\n") + failures;
        m_status->setText(text);
        emit testFinished(text);
    });
}

} // namespace shangque
