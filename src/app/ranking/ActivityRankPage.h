#pragma once
// Tab page "活动排名" of the main window (where a goods item stands in the activity channels).
// Created by MainWindow with the process-wide AppContext; its controls and engine wiring live here.
#include <QWidget>

namespace shangque {

struct AppContext;

class ActivityRankPage : public QWidget {
    Q_OBJECT
public:
    explicit ActivityRankPage(AppContext& context, QWidget* parent = nullptr);

private:
    AppContext& m_context;
};

} // namespace shangque
