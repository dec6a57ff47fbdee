#include "backend/OrderPage.h"

#include "frame/AppContext.h"
#include "web/LoginStrip.h"

#include <QVBoxLayout>

namespace shangque {

OrderPage::OrderPage(AppContext& context, QWidget* parent)
    : QWidget(parent),
      m_context(context),
      m_loginStrip(new LoginStrip(context, QStringLiteral("透明标签登录状态"), QStringLiteral("按钮4登录拼多多"),
                                  QStringLiteral("0.登录拼多多"), this))
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_loginStrip);
    layout->addStretch(1);
}

} // namespace shangque
