#include "backend/ParcelPage.h"

#include "frame/AppContext.h"

namespace shangque {

ParcelPage::ParcelPage(AppContext& context, QWidget* parent)
    : QWidget(parent), m_context(context)
{
}

} // namespace shangque
