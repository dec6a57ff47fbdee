#pragma once
// Tab page "开团提醒" of the main window (watches a shop's goods for newly opened group orders).
// Created by MainWindow with the process-wide AppContext; its controls and engine wiring live here.
#include <QWidget>

namespace shangque {

struct AppContext;

class GroupOrderPage : public QWidget {
    Q_OBJECT
public:
    explicit GroupOrderPage(AppContext& context, QWidget* parent = nullptr);

private:
    AppContext& m_context;
};

} // namespace shangque
