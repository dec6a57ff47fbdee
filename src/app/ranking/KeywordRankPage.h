#pragma once
// Tab page "关键词排名" of the main window (where a goods item stands in the keyword search results, with its history).
// Created by MainWindow with the process-wide AppContext; its controls and engine wiring live here.
#include <QWidget>

namespace shangque {

struct AppContext;

class KeywordRankPage : public QWidget {
    Q_OBJECT
public:
    explicit KeywordRankPage(AppContext& context, QWidget* parent = nullptr);

private:
    AppContext& m_context;
};

} // namespace shangque
