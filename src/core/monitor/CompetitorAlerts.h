#pragma once
// The competitor monitor's words to the merchant's phone: the growth alert of a refresh (with each goods
// item's title) and the one alert when the platform refuses the monitor and it slows down. Header only:
// the monitor itself sends nothing; the window and the CLI hand these to their notifier.
//
//   notifier.Post(CompetitorGrowthMessage(GrownSamples(samples, threshold)));
//   notifier.Post(CompetitorRefusedMessage("平台拒绝：请输入验证码", "15:30"));
#include "monitor/CompetitorMonitor.h"
#include "notify/AlertRules.h"
#include "notify/NotifyMessage.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <string>
#include <vector>

namespace shangque {

// The growth of one stored sample when it reaches the threshold (0 or less: no alerts), with its title.
inline std::optional<CompetitorGrowth> GrowthOf(const CompetitorSampleEvent& sample, long long threshold)
{
    long long sales = 0;
    const char* end = sample.sales.data() + sample.sales.size();
    const auto read = std::from_chars(sample.sales.data(), end, sales);
    if (threshold <= 0 || !sample.previous_sales || read.ec != std::errc() || read.ptr != end
        || !ReachesGrowth(*sample.previous_sales, sales, threshold))
        return std::nullopt;
    return CompetitorGrowth { sample.goods_id, sample.title, *sample.previous_sales, sales, sample.time };
}

// "【商鹊】对手监控：平台要求验证，下次检查 15:30" and the platform's words on the next line. Without a
// next check (no refresh timer) it promises no time: "【商鹊】对手监控：平台要求验证", "next_check" null.
inline NotifyMessage CompetitorRefusedMessage(const std::string& refusal, const std::string& nextCheck)
{
    NotifyMessage message;
    message.kind = NotifyKind::Competitor;
    message.title = "对手监控";
    message.text = "【商鹊】对手监控："
        + (nextCheck.empty() ? std::string("平台要求验证") : CompetitorMonitor::RefusedText(nextCheck))
        + (refusal.empty() ? std::string() : "\n" + refusal);
    message.json = nlohmann::ordered_json { { "event", NotifyKindName(message.kind) }, { "title", message.title },
        { "text", message.text }, { "refusal", refusal },
        { "next_check", nextCheck.empty() ? nlohmann::ordered_json() : nlohmann::ordered_json(nextCheck) } }
                       .dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    return message;
}

} // namespace shangque
