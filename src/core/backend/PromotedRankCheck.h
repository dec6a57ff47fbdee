#pragma once
// The rank checks of the promoted-keyword list: for each chosen word, where the goods item stands on the
// platform's first search page ("排名[推广位]") and when it was looked up ("查排名时间"). It shares the
// keyword rank page's flags and lock: it waits while that page's lookup or another promotion-mode lookup
// runs, then looks the words up one after the other. Answers carry their word, so the page matches them
// to rows by keyword, never by row position (the list may be sorted meanwhile).
//
//   PromotedRankCheck::Run(finder, gate, "880001", {"女鞋", "单鞋"}, stop,
//                          [&](const PromotedRankCheck::Answer& a) { post(a); });
#include "ranking/KeywordRankFinder.h"

#include <functional>
#include <stop_token>
#include <string>
#include <vector>

namespace shangque {

class PromotedRankCheck {
public:
    static constexpr int kWaitStepMs = 200;
    static constexpr const char* kNoWordsMessage = "请勾选要查询的词";
    static constexpr const char* kPageBusyMessage = "当前【关键词排名】正在查排名，请稍候再查";
    static constexpr const char* kDoneMessage = "完成";

    struct Answer {
        std::string word;
        std::string slot_text; // "37 [2]", "未找到排名" or "查询失败"
        std::string time;
        bool failed = false;
    };

    // Runs on the calling thread until every word is answered or the stop token is set. Returns false
    // when it was stopped.
    static bool Run(KeywordRankFinder& finder, KeywordFinderGate& gate, const std::string& goodsId,
        const std::vector<std::string>& words, std::stop_token stop, const std::function<void(const Answer&)>& answer);
};

} // namespace shangque
