#pragma once
// How the tool pages lay themselves out: their controls in a column of fixed width on the left and, beside
// it, the result list or grid, which takes the rest of the page.
//
//   auto* left = new QVBoxLayout;
//   left->addWidget(m_goodsIds, 1); ...
//   PlaceBesideResults(this, left, 280, m_grid);
class QLayout;
class QWidget;

namespace shangque {

// A widget of `width` pixels holding `controls`.
QWidget* FixedColumn(QLayout* controls, int width, QWidget* parent);

// Gives `page` its layout: FixedColumn(controls, width) on the left, `results` stretched beside it.
void PlaceBesideResults(QWidget* page, QLayout* controls, int width, QWidget* results);

} // namespace shangque
