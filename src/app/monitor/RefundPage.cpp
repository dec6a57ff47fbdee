#include "monitor/RefundPage.h"

#include "frame/AppContext.h"
#include "web/LoginStrip.h"

#include <QVBoxLayout>

namespace shangque {

RefundPage::RefundPage(AppContext& context, QWidget* parent)
    : QWidget(parent),
      m_context(context),
      m_loginStrip(new LoginStrip(context, QStringLiteral("透明标签2登录状态2新退款提醒"), QStringLiteral("按钮2登录拼多多2新退款提醒"),
                                  QStringLiteral("登录拼多多"), this))
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_loginStrip);
    layout->addStretch(1);
}

} // namespace shangque
