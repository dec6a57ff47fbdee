#include "backend/OrderPage.h"

#include "frame/AppContext.h"

namespace shangque {

OrderPage::OrderPage(AppContext& context, QWidget* parent)
    : QWidget(parent), m_context(context)
{
}

} // namespace shangque
