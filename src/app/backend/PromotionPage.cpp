#include "backend/PromotionPage.h"

#include "frame/AppContext.h"
#include "web/LoginStrip.h"

#include <QVBoxLayout>

namespace shangque {

PromotionPage::PromotionPage(AppContext& context, QWidget* parent)
    : QWidget(parent),
      m_context(context),
      m_loginStrip(new LoginStrip(context, QStringLiteral("透明标签2登录状态2直通车管理"), QStringLiteral("按钮2登录拼多多2直通车管理"),
                                  QStringLiteral("登录拼多多"), this))
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_loginStrip);
    layout->addStretch(1);
}

} // namespace shangque
