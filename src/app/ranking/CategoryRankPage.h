#pragma once
// Tab page "类目排名" of the main window (where a goods item stands in the category listings, with its history).
// Created by MainWindow with the process-wide AppContext; its controls and engine wiring live here.
#include <QWidget>

namespace shangque {

struct AppContext;

class CategoryRankPage : public QWidget {
    Q_OBJECT
public:
    explicit CategoryRankPage(AppContext& context, QWidget* parent = nullptr);

private:
    AppContext& m_context;
};

} // namespace shangque
