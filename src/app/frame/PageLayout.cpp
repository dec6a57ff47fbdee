/*
 * Builds the two-column page layout: a fixed-width widget wrapping the controls' layout, and the
 * results widget with stretch 1 taking the remaining width.
 */
#include "frame/PageLayout.h"

#include <QHBoxLayout>
#include <QWidget>

namespace shangque {

QWidget* FixedColumn(QLayout* controls, int width, QWidget* parent)
{
    auto* column = new QWidget(parent);
    column->setLayout(controls);
    column->setFixedWidth(width);
    return column;
}

void PlaceBesideResults(QWidget* page, QLayout* controls, int width, QWidget* results)
{
    auto* layout = new QHBoxLayout(page);
    layout->addWidget(FixedColumn(controls, width, page));
    layout->addWidget(results, 1);
}

} // namespace shangque
