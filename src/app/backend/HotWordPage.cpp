#include "backend/HotWordPage.h"

#include "frame/AppContext.h"

namespace shangque {

HotWordPage::HotWordPage(AppContext& context, QWidget* parent)
    : QWidget(parent), m_context(context)
{
}

} // namespace shangque
