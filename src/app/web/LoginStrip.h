#pragma once
// The login button and login-state label that each page needing the merchant backend carries. The
// label is registered with LoginLabels (it reads "未登录" until a login succeeds); the button only opens
// the login window. A page creates one and puts it into its layout:
//
//   auto* strip = new LoginStrip(context, QStringLiteral("透明标签2登录状态2店铺数据"),
//                                QStringLiteral("按钮2登录拼多多2店铺数据"), QStringLiteral("登录拼多多"), this);
//   layout->addWidget(strip);
//   if (!strip->LoggedIn()) ...
#include <QWidget>

class QLabel;
class QPushButton;

namespace shangque {

struct AppContext;

class LoginStrip : public QWidget {
    Q_OBJECT
public:
    LoginStrip(AppContext& context, const QString& labelName, const QString& buttonName,
               const QString& buttonCaption, QWidget* parent = nullptr);

    QLabel* label() const { return m_label; }
    QPushButton* button() const { return m_button; }
    // The page's label does not read "未登录".
    bool LoggedIn() const;

private:
    QLabel* m_label;
    QPushButton* m_button;
};

} // namespace shangque
