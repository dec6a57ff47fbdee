#include "monitor/CompetitorPage.h"

#include "frame/AppContext.h"

namespace shangque {

CompetitorPage::CompetitorPage(AppContext& context, QWidget* parent)
    : QWidget(parent), m_context(context)
{
}

} // namespace shangque
