#include "ranking/SuggestionPage.h"

#include "frame/AppContext.h"

namespace shangque {

SuggestionPage::SuggestionPage(AppContext& context, QWidget* parent)
    : QWidget(parent), m_context(context)
{
}

} // namespace shangque
