#pragma once
// Tab page "订单管理 一键空包" of the main window (the orders that wait for shipment and their details).
// Created by MainWindow with the process-wide AppContext; its controls and engine wiring live here.
#include <QWidget>

namespace shangque {

struct AppContext;
class LoginStrip;

class OrderPage : public QWidget {
    Q_OBJECT
public:
    explicit OrderPage(AppContext& context, QWidget* parent = nullptr);

    // The login button and login-state label of the page (the label reads "未登录" until a login).
    LoginStrip* loginStrip() const { return m_loginStrip; }

private:
    AppContext& m_context;
    LoginStrip* m_loginStrip;
};

} // namespace shangque
