/*
 * Builds one login row: the button, then the label, then a stretch, with no margins. It registers
 * the label with the shared LoginLabels so the label's text follows the login state, and routes
 * the button to the login window.
 */
#include "web/LoginStrip.h"

#include "frame/AppContext.h"
#include "frame/LoginLabels.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace shangque {

LoginStrip::LoginStrip(AppContext& context, const QString& labelName, const QString& buttonName,
                       const QString& buttonCaption, QWidget* parent)
    : QWidget(parent), m_label(new QLabel(this)), m_button(new QPushButton(buttonCaption, this))
{
    setObjectName(labelName + QStringLiteral("条"));
    m_label->setObjectName(labelName);
    m_label->setAttribute(Qt::WA_TranslucentBackground);
    m_button->setObjectName(buttonName);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_button);
    layout->addWidget(m_label);
    layout->addStretch(1);

    LoginLabels& login = LoginLabels::Of(context);
    login.AddLabel(m_label);
    // The connection's context is the LoginLabels object, so the connection is dropped if that
    // object is destroyed.
    connect(m_button, &QPushButton::clicked, &login, [&login] { login.OpenLoginWindow(); });
}

bool LoginStrip::LoggedIn() const
{
    // Any text other than the logged-out text counts as logged in, including an empty label.
    return m_label->text() != QString::fromUtf8(PlatformSession::kLoggedOutText);
}

} // namespace shangque
