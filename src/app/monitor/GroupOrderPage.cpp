#include "monitor/GroupOrderPage.h"

#include "frame/AppContext.h"

namespace shangque {

GroupOrderPage::GroupOrderPage(AppContext& context, QWidget* parent)
    : QWidget(parent), m_context(context)
{
}

} // namespace shangque
