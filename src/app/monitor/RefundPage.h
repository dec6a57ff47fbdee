#pragma once
// Tab page "新退款提醒" of the main window (watches the shop's after-sales list for new refund applications).
// Created by MainWindow with the process-wide AppContext; its controls and engine wiring live here.
#include <QWidget>

namespace shangque {

struct AppContext;
class LoginStrip;

class RefundPage : public QWidget {
    Q_OBJECT
public:
    explicit RefundPage(AppContext& context, QWidget* parent = nullptr);

    // The login button and login-state label of the page (the label reads "未登录" until a login).
    LoginStrip* loginStrip() const { return m_loginStrip; }

private:
    AppContext& m_context;
    LoginStrip* m_loginStrip;
};

} // namespace shangque
