#pragma once
// Tab page "直通车管理" of the main window (paid-promotion plans, their goods, keywords and bids).
// Created by MainWindow with the process-wide AppContext; its controls and engine wiring live here.
#include <QWidget>

namespace shangque {

struct AppContext;
class LoginStrip;

class PromotionPage : public QWidget {
    Q_OBJECT
public:
    explicit PromotionPage(AppContext& context, QWidget* parent = nullptr);

    // The login button and login-state label of the page (the label reads "未登录" until a login).
    LoginStrip* loginStrip() const { return m_loginStrip; }

private:
    AppContext& m_context;
    LoginStrip* m_loginStrip;
};

} // namespace shangque
