/*
 * Looks up the goods item's rank for each chosen word in turn through the shared rank finder.
 * Before every attempt it waits out both busy flags of the shared gate, and it tries a word again
 * when its lookup reports Busy. Each finished word goes to the callback with its word, slot text,
 * time and failed flag; a stop ends the run with false.
 */
#include "backend/PromotedRankCheck.h"

#include "jobs/Delay.h"

#include <chrono>

namespace shangque {

namespace {

// Waits in short steps while either lookup runs; false when stopped.
bool WaitForLookups(KeywordFinderGate& gate, std::stop_token stop)
{
    const auto step = std::chrono::milliseconds(PromotedRankCheck::kWaitStepMs);
    while (gate.keywordLookupBusy.IsBusy())
        if (!Delay(step, stop))
            return false;
    while (gate.promotedLookupBusy.IsBusy())
        if (!Delay(step, stop))
            return false;
    return !stop.stop_requested();
}

} // namespace

bool PromotedRankCheck::Run(KeywordRankFinder& finder, KeywordFinderGate& gate, const std::string& goodsId,
    const std::vector<std::string>& words, std::stop_token stop, const std::function<void(const Answer&)>& answer)
{
    for (const std::string& word : words) {
        for (;;) {
            if (!WaitForLookups(gate, stop))
                return false;
            const PromotedRankAnswer found = finder.RunKeywordRankLookup(goodsId, word, stop);
            if (found.status == PromotedRankAnswer::Status::Busy)
                continue; // another lookup took the flags first: wait again
            // A stop noticed after the lookup returned drops that word's answer instead of posting
            // it.
            if (found.status == PromotedRankAnswer::Status::Stopped || stop.stop_requested())
                return false;
            answer({ word, found.slot_text, found.time, found.status == PromotedRankAnswer::Status::Failed });
            break;
        }
    }
    return true;
}

} // namespace shangque
