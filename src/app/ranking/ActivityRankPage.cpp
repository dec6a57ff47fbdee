#include "ranking/ActivityRankPage.h"

#include "frame/AppContext.h"

namespace shangque {

ActivityRankPage::ActivityRankPage(AppContext& context, QWidget* parent)
    : QWidget(parent), m_context(context)
{
}

} // namespace shangque
