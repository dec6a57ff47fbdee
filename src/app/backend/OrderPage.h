#pragma once
// Tab page "订单管理 一键空包" of the main window (the orders that wait for shipment and their details).
// Created by MainWindow with the process-wide AppContext; its controls and engine wiring live here.
#include <QWidget>

namespace shangque {

struct AppContext;

class OrderPage : public QWidget {
    Q_OBJECT
public:
    explicit OrderPage(AppContext& context, QWidget* parent = nullptr);

private:
    AppContext& m_context;
};

} // namespace shangque
