#include "monitor/RefundPage.h"

#include "frame/AppContext.h"

namespace shangque {

RefundPage::RefundPage(AppContext& context, QWidget* parent)
    : QWidget(parent), m_context(context)
{
}

} // namespace shangque
