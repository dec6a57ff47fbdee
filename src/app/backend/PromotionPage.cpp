#include "backend/PromotionPage.h"

#include "frame/AppContext.h"

namespace shangque {

PromotionPage::PromotionPage(AppContext& context, QWidget* parent)
    : QWidget(parent), m_context(context)
{
}

} // namespace shangque
