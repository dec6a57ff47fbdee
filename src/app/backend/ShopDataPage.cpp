#include "backend/ShopDataPage.h"

#include "frame/AppContext.h"

namespace shangque {

ShopDataPage::ShopDataPage(AppContext& context, QWidget* parent)
    : QWidget(parent), m_context(context)
{
}

} // namespace shangque
