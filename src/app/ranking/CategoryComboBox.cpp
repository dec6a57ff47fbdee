/*
 * Implements the drop-down whose list is loaded on demand: opening it calls the loader when one is
 * set, and the loader later shows the list through ShowList.
 */
#include "ranking/CategoryComboBox.h"

namespace shangque {

CategoryComboBox::CategoryComboBox(QWidget* parent)
    : QComboBox(parent)
{
    setMinimumWidth(150);
}

void CategoryComboBox::SetItems(const std::vector<CategoryItem>& items)
{
    clear();
    for (const CategoryItem& item : items)
        addItem(QString::fromStdString(item.name), QVariant::fromValue(static_cast<qlonglong>(item.id)));
    setCurrentIndex(-1);
}

long long CategoryComboBox::SelectedId() const
{
    if (currentIndex() < 0)
        return -1;
    bool ok = false;
    const long long id = currentData().toLongLong(&ok);
    return ok ? id : -1;
}

void CategoryComboBox::ShowList()
{
    // Calls the base showPopup directly, skipping the override, so showing the list does not start
    // the loader again; a hidden box shows nothing.
    if (isVisible())
        QComboBox::showPopup();
}

void CategoryComboBox::showPopup()
{
    if (m_loader)
        m_loader();
    else
        QComboBox::showPopup();
}

} // namespace shangque
