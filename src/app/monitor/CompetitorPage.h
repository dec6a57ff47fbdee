#pragma once
// Tab page "对手监控" of the main window (samples competitors' goods for sales growth).
// Created by MainWindow with the process-wide AppContext; its controls and engine wiring live here.
#include <QWidget>

namespace shangque {

struct AppContext;

class CompetitorPage : public QWidget {
    Q_OBJECT
public:
    explicit CompetitorPage(AppContext& context, QWidget* parent = nullptr);

private:
    AppContext& m_context;
};

} // namespace shangque
