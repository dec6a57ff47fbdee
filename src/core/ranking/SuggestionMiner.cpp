#include "ranking/SuggestionMiner.h"

#include "extract/JsonDoc.h"
#include "extract/RegexMatcher.h"
#include "util/Encoding.h"
#include "util/Text.h"
#include "web/Hosts.h"
#include "web/HttpClient.h"

#include <algorithm>
#include <cstring>

namespace shangque {

namespace {

// Every double-quoted string of an answer, one after another.
constexpr const char* kQuotedStringPattern = "#引号(.*?)#引号";
// Keys of the suggestion answer that are not words.
constexpr std::array<std::string_view, 3> kAnswerKeys = { "query", "server_time", "suggest" };

// Bytes a query value cannot carry as they are: controls, space, non-ASCII, the characters RFC 3986
// does not allow, and the three that would end the value or change its meaning.
bool NeedsEscape(unsigned char c)
{
    if (c <= 0x20 || c >= 0x7F)
        return true;
    return std::strchr("\"<>\\^`{|}#&+", c) != nullptr;
}

} // namespace

struct SuggestionMiner::MiningState {
    std::string base; // the search_api host of this run
    MiningLevel level = MiningLevel::None;
    std::vector<std::string> level_one_words;
    std::vector<std::string> level_two_words;
};

std::vector<std::string> LongTailRow::Cells() const
{
    std::vector<std::string> cells { std::to_string(number), word, goods_total, "", "", "" };
    if (level != MiningLevel::None)
        cells[2 + static_cast<int>(level)] = "√";
    return cells;
}

const std::array<std::string, 6>& SuggestionMiner::Captions()
{
    static const std::array<std::string, 6> captions
        = { "序号", "关键词", "在售宝贝数", "一级联想词", "二级联想词", "三级联想词" };
    return captions;
}

std::vector<std::string> SuggestionMiner::SplitRootWords(std::string_view boxText)
{
    // Widgets hand over lone LF line breaks; the box's rule splits at CR LF.
    std::string text;
    text.reserve(boxText.size() + 16);
    for (std::size_t i = 0; i < boxText.size(); ++i) {
        if (boxText[i] == '\n' && (i == 0 || boxText[i - 1] != '\r'))
            text += '\r';
        text += boxText[i];
    }
    return SplitText(text, "\r\n");
}

SuggestionMiner::SuggestionMiner() = default;

SuggestionMiner::~SuggestionMiner()
{
    Stop();
}

std::string SuggestionMiner::SuggestUrl(const std::string& base, const std::string& word)
{
    return base + "/search_suggest?query=" + UrlEncode(word, false, true) + "&pdduid=0";
}

std::string SuggestionMiner::GoodsTotalUrl(const std::string& base, const std::string& word)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string value;
    value.reserve(word.size() * 3);
    for (std::size_t i = 0; i < word.size(); ++i) {
        const auto c = static_cast<unsigned char>(word[i]);
        // A "%" that starts an escape goes as it is; a lone one would make the URL invalid.
        const bool lonePercent
            = c == '%' && !(i + 2 < word.size() && HexDigitValue(word[i + 1]) >= 0 && HexDigitValue(word[i + 2]) >= 0);
        if (NeedsEscape(c) || lonePercent) {
            value += '%';
            value += kHex[c >> 4];
            value += kHex[c & 0x0F];
        } else {
            value += static_cast<char>(c);
        }
    }
    return base + "/search?size=20&q=" + value + "&requery=0&page=1&pdduid=0";
}

std::string SuggestionMiner::FetchGoodsTotal(const std::string& base, const std::string& word, std::stop_token stop)
{
    HttpRequest request;
    request.url = GoodsTotalUrl(base, word);
    request.stop = stop;
    const std::string text = HttpClient::FetchText(request);
    JsonDoc doc;
    if (!doc.Parse(text))
        return {};
    return doc.GetText("total");
}

bool SuggestionMiner::Start(SuggestionInput input, std::shared_ptr<SuggestionSink> sink)
{
    std::lock_guard jobLock(m_jobMutex);
    if (m_running.load())
        return false;
    m_running.store(true);
    // Job::Start waits for a stopped or finished worker to return before it starts the next one.
    m_job.Start([this, input = std::move(input), sink = std::move(sink)](
                    std::stop_token stop, std::uint64_t) { MineSuggestions(input, *sink, stop); });
    return true;
}

void SuggestionMiner::Stop()
{
    {
        std::lock_guard jobLock(m_jobMutex);
        m_job.Stop();
    }
    // Wait out an event being handed over right now; every later one sees the stop.
    std::lock_guard emitLock(m_emitMutex);
    m_running.store(false);
}

bool SuggestionMiner::Running() const
{
    return m_running.load();
}

void SuggestionMiner::Clear(const std::function<void()>& whileHeld)
{
    std::lock_guard emitLock(m_emitMutex);
    m_rowCounter.store(0);
    if (whileHeld)
        whileHeld();
}

bool SuggestionMiner::MineSuggestions(const SuggestionInput& input, SuggestionSink& sink, std::stop_token stop)
{
    MiningState state;
    state.base = Hosts::Get("search_api");
    // A blank line is no root word: mined, it would bring hundreds of unrelated words.
    std::vector<std::string> roots;
    for (const std::string& root : input.root_words)
        if (root.find_first_not_of(" \t\r\n") != std::string::npos)
            roots.push_back(root);
    bool goOn = true;
    for (std::size_t r = 0; r < roots.size(); ++r) {
        if (!goOn)
            break;
        state.level = MiningLevel::One;
        sink.LevelStarted(r + 1, roots.size(), state.level);
        goOn = FetchSuggestions(roots[r], input, state, sink, stop);
        state.level = MiningLevel::None;

        // The first level-one word is the answer's echo of the root word itself.
        state.level = MiningLevel::Two;
        sink.LevelStarted(r + 1, roots.size(), state.level);
        for (std::size_t i = 1; goOn && i < state.level_one_words.size(); ++i)
            goOn = FetchSuggestions(state.level_one_words[i], input, state, sink, stop);
        state.level = MiningLevel::None;
        state.level_one_words.clear();

        // Level-two words hold no echo (FetchSuggestions leaves it out), so every one is mined.
        state.level = MiningLevel::Three;
        sink.LevelStarted(r + 1, roots.size(), state.level);
        for (std::size_t i = 0; goOn && i < state.level_two_words.size(); ++i)
            goOn = FetchSuggestions(state.level_two_words[i], input, state, sink, stop);
        state.level = MiningLevel::None;
        state.level_two_words.clear();
    }
    // A full table ends the run like the last root word does; a stop ends it without a word.
    std::lock_guard emitLock(m_emitMutex);
    if (stop.stop_requested())
        return false;
    m_running.store(false); // before the sink hears of it, so a page may start the next run at once
    sink.Finished(kFinishedMessage);
    return true;
}

bool SuggestionMiner::FetchSuggestions(const std::string& word, const SuggestionInput& input, MiningState& state,
    SuggestionSink& sink, std::stop_token stop)
{
    if (stop.stop_requested() || TableFull())
        return false;
    HttpRequest request;
    request.url = SuggestUrl(state.base, word);
    request.stop = stop;
    const std::string text = HttpClient::FetchText(request);
    if (stop.stop_requested())
        return false;
    if (request.error.failed())
        sink.RequestFailed(word, request.error.message);
    else
        sink.Answered(word);

    RegexMatcher matcher;
    if (!matcher.Execute(kQuotedStringPattern, text, false, false, true, true))
        return true;
    const int count = matcher.MatchCount();
    for (int i = 1; i <= count; ++i) {
        std::string found = matcher.SubMatch(i, 1);
        if (std::find(kAnswerKeys.begin(), kAnswerKeys.end(), found) != kAnswerKeys.end())
            continue;
        std::string decoded = UrlDecode(found, true);
        // Below level one the answer's echo of the mined word is that word's row again: left out.
        if (state.level != MiningLevel::One && decoded == word)
            continue;
        if (stop.stop_requested() || TableFull())
            return false;
        std::string total = input.goods_totals ? FetchGoodsTotal(state.base, found, stop) : std::string();
        const MiningLevel level = state.level;
        if (!AddRow(decoded, std::move(total), level, sink, stop))
            return false;
        if (level == MiningLevel::One)
            state.level_one_words.push_back(std::move(decoded));
        else if (level == MiningLevel::Two)
            state.level_two_words.push_back(std::move(decoded));
    }
    return !TableFull();
}

bool SuggestionMiner::AddRow(
    std::string word, std::string goodsTotal, MiningLevel level, SuggestionSink& sink, const std::stop_token& stop)
{
    std::lock_guard emitLock(m_emitMutex);
    if (stop.stop_requested() || m_rowCounter.load() >= kMaxRows)
        return false;
    const int number = m_rowCounter.load() + 1;
    m_rowCounter.store(number);
    sink.RowAdded(LongTailRow { number, std::move(word), std::move(goodsTotal), level });
    return true;
}

} // namespace shangque
