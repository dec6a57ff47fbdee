#pragma once
// Tab page "店铺数据" of the main window (the shop's daily goods traffic).
// Created by MainWindow with the process-wide AppContext; its controls and engine wiring live here.
#include <QWidget>

namespace shangque {

struct AppContext;
class LoginStrip;

class ShopDataPage : public QWidget {
    Q_OBJECT
public:
    explicit ShopDataPage(AppContext& context, QWidget* parent = nullptr);

    // The login button and login-state label of the page (the label reads "未登录" until a login).
    LoginStrip* loginStrip() const { return m_loginStrip; }

private:
    AppContext& m_context;
    LoginStrip* m_loginStrip;
};

} // namespace shangque
