#pragma once
// The alert that goes out when a limit-raising run stops for any reason but "停止": which shop's run
// stopped and why, so the merchant knows the plans are no longer looked after.
//
//   notifier.Post(LimitRaiserStoppedMessage("445566", "禾木工坊", "搜索推广：连接失败"));
#include "notify/NotifyMessage.h"

#include <nlohmann/json.hpp>

#include <string>

namespace shangque {

inline NotifyMessage LimitRaiserStoppedMessage(
    const std::string& shopId, const std::string& shopName, const std::string& reason)
{
    NotifyMessage message;
    message.kind = NotifyKind::LimitRaiser;
    message.title = "自动加价已停止";
    const std::string shop = shopName.empty() ? shopId : shopName + "（" + shopId + "）";
    message.text = "【商鹊】自动加价已停止\n店铺：" + shop + "\n原因：" + reason;
    message.json = nlohmann::json {
        { "event", NotifyKindName(message.kind) }, { "title", message.title }, { "text", message.text },
        { "shop_id", shopId }, { "shop_name", shopName }, { "reason", reason }
    }.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return message;
}

} // namespace shangque
