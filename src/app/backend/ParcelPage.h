#pragma once
// Tab page "物流监控" of the main window (parcel tracking lookup).
// Created by MainWindow with the process-wide AppContext; its controls and engine wiring live here.
#include <QWidget>

namespace shangque {

struct AppContext;

class ParcelPage : public QWidget {
    Q_OBJECT
public:
    explicit ParcelPage(AppContext& context, QWidget* parent = nullptr);

private:
    AppContext& m_context;
};

} // namespace shangque
