#pragma once
// Tab page "新退款提醒" of the main window (watches the shop's after-sales list for new refund applications).
// Created by MainWindow with the process-wide AppContext; its controls and engine wiring live here.
#include <QWidget>

namespace shangque {

struct AppContext;

class RefundPage : public QWidget {
    Q_OBJECT
public:
    explicit RefundPage(AppContext& context, QWidget* parent = nullptr);

private:
    AppContext& m_context;
};

} // namespace shangque
