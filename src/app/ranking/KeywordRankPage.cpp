#include "ranking/KeywordRankPage.h"

#include "frame/AppContext.h"

namespace shangque {

KeywordRankPage::KeywordRankPage(AppContext& context, QWidget* parent)
    : QWidget(parent), m_context(context)
{
}

} // namespace shangque
