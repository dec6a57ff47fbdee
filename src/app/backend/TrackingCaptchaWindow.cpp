/*
 * Asks the user for a parcel-query captcha. The window loads a token and picture on a worker at
 * construction and on each click on the picture, and it keeps the token only when the picture
 * decodes. A submit sends the trimmed text with that token, or loads a new picture when no token
 * is held. Both requests run through RunInBackground, so a closed window receives no late result.
 * closeEvent reports the outcome exactly once through closed(accepted).
 */
#include "backend/TrackingCaptchaWindow.h"

#include "backend/TrackingCaptcha.h"
#include "frame/BackgroundTask.h"
#include "frame/NoticeBox.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace shangque {

TrackingCaptchaWindow::TrackingCaptchaWindow(std::string callback, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_callback(std::move(callback))
    , m_text(new QLineEdit(this))
    , m_picture(new QLabel(this))
    , m_submit(new QPushButton(QStringLiteral("提交 并 继续"), this))
{
    setWindowTitle(QStringLiteral("物流查询需验证码"));
    // The window deletes itself once closed.
    setAttribute(Qt::WA_DeleteOnClose);
    m_text->setObjectName(QStringLiteral("编辑框2物流验证码2验证码"));
    m_picture->setMinimumSize(120, 40);
    m_picture->setAlignment(Qt::AlignCenter);
    m_picture->setCursor(Qt::PointingHandCursor);
    m_picture->setToolTip(QStringLiteral("看不清？点击换一张"));
    m_picture->installEventFilter(this);

    auto* row = new QHBoxLayout;
    row->addWidget(m_text, 1);
    row->addWidget(m_picture);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(m_submit);
    resize(300, 110);

    connect(m_submit, &QPushButton::clicked, this, &TrackingCaptchaWindow::SubmitTrackingCaptcha);
    connect(m_text, &QLineEdit::returnPressed, this, &TrackingCaptchaWindow::SubmitTrackingCaptcha);
    LoadTrackingCaptcha();
}

void TrackingCaptchaWindow::ShowMessage(const QString& text)
{
    if (m_messageSink)
        m_messageSink(text);
    else
        NoticeBox(text);
}

void TrackingCaptchaWindow::LoadTrackingCaptcha()
{
    // A click on the picture while a load runs is ignored.
    if (m_loading)
        return;
    m_loading = true;
    m_picture->setText(QStringLiteral("加载中…"));
    RunInBackground(
        this, [callback = m_callback] { return TrackingCaptcha::LoadTrackingCaptcha(callback); },
        [this](TrackingCaptchaLoad load) {
            m_loading = false;
            QPixmap picture;
            // Success needs both a good load and a decodable image; a token is never kept without
            // a shown picture.
            if (load.ok && picture.loadFromData(reinterpret_cast<const uchar*>(load.picture.data()),
                                                static_cast<int>(load.picture.size()))) {
                m_token = load.token;
                // A picture shorter than 40 pixels is scaled up to 40; a taller one keeps its
                // height.
                m_picture->setPixmap(picture.scaledToHeight(std::max(40, picture.height()), Qt::FastTransformation));
                m_text->setFocus();
                emit pictureLoaded(true);
                return;
            }
            // Clearing the token makes the next submit load a fresh picture instead of sending a
            // stale one.
            m_token.clear();
            m_picture->setText(QStringLiteral("点击重试"));
            emit pictureLoaded(false);
            // A load that succeeded but would not decode gets the fixed failure text; otherwise
            // the service's own message is shown.
            ShowMessage(QString::fromStdString(load.ok ? TrackingCaptcha::kLoadFailedMessage : load.message));
        });
}

void TrackingCaptchaWindow::SubmitTrackingCaptcha()
{
    if (!m_submit->isEnabled())
        return;
    // With no token there is nothing to check against, so submitting loads a picture instead.
    if (m_token.empty()) {
        LoadTrackingCaptcha();
        return;
    }
    m_submit->setEnabled(false);
    RunInBackground(
        this,
        [callback = m_callback, typed = m_text->text().trimmed().toStdString(), token = m_token] {
            return TrackingCaptcha::SubmitTrackingCaptcha(callback, typed, token);
        },
        [this](TrackingCaptchaCheck check) {
            m_submit->setEnabled(true);
            if (check.outcome == TrackingCaptchaCheck::Outcome::Accepted) {
                // The flag is set before close() so that closeEvent emits closed(true).
                m_accepted = true;
                close();
                return;
            }
            // The refused text is selected so that the next typing replaces it.
            m_text->selectAll();
            ShowMessage(QString::fromStdString(check.message));
        });
}

bool TrackingCaptchaWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_picture && event->type() == QEvent::MouseButtonRelease) {
        LoadTrackingCaptcha();
        // The release is consumed, so the label never handles it.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TrackingCaptchaWindow::closeEvent(QCloseEvent* event)
{
    // The flag keeps closed from being emitted twice if the window receives more than one close
    // event.
    if (!m_closedSent) {
        m_closedSent = true;
        emit closed(m_accepted);
    }
    QWidget::closeEvent(event);
}

} // namespace shangque
