#include "ranking/CategoryRankPage.h"

#include "frame/AppContext.h"

namespace shangque {

CategoryRankPage::CategoryRankPage(AppContext& context, QWidget* parent)
    : QWidget(parent), m_context(context)
{
}

} // namespace shangque
