#pragma once
// Tab page "搜索下拉框选词" of the main window (mines the search-box suggestions of root words).
// Created by MainWindow with the process-wide AppContext; its controls and engine wiring live here.
#include <QWidget>

namespace shangque {

struct AppContext;

class SuggestionPage : public QWidget {
    Q_OBJECT
public:
    explicit SuggestionPage(AppContext& context, QWidget* parent = nullptr);

private:
    AppContext& m_context;
};

} // namespace shangque
