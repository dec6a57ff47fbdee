#pragma once
// Tab page "店铺数据" of the main window (the shop's daily goods traffic).
// Created by MainWindow with the process-wide AppContext; its controls and engine wiring live here.
#include <QWidget>

namespace shangque {

struct AppContext;

class ShopDataPage : public QWidget {
    Q_OBJECT
public:
    explicit ShopDataPage(AppContext& context, QWidget* parent = nullptr);

private:
    AppContext& m_context;
};

} // namespace shangque
