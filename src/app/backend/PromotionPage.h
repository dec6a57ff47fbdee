#pragma once
// Tab page "直通车管理" of the main window (paid-promotion plans, their goods, keywords and bids).
// Created by MainWindow with the process-wide AppContext; its controls and engine wiring live here.
#include <QWidget>

namespace shangque {

struct AppContext;

class PromotionPage : public QWidget {
    Q_OBJECT
public:
    explicit PromotionPage(AppContext& context, QWidget* parent = nullptr);

private:
    AppContext& m_context;
};

} // namespace shangque
