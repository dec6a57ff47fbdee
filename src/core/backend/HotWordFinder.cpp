#include "backend/HotWordFinder.h"

#include "backend/MerchantRequest.h"
#include "extract/JsonDoc.h"
#include "extract/RegexMatcher.h"
#include "jobs/Delay.h"
#include "util/Money.h"
#include "util/Text.h"
#include "web/PlatformRefusal.h"
#include "web/PlatformSession.h"

#include <nlohmann/json.hpp>

namespace shangque {

namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kHotWordPattern = R"re("heat":(\d+),"richness":(\d+),"query":"(.*?)")re";

// A positive id from a number or a text of digits (at most 18 of them).
std::optional<long long> PositiveId(const Json& value)
{
    std::string text;
    if (value.is_number_unsigned() || value.is_number_integer())
        text = value.dump();
    else if (value.is_string())
        text = value.get<std::string>();
    if (!IsDigitId(text) || text.size() > 18)
        return std::nullopt;
    const long long id = std::stoll(text);
    return id > 0 ? std::optional<long long>(id) : std::nullopt;
}

// The items of an array whose elements carry a name and an id under the given keys: elements without a
// name or a positive id are left out. nullopt when `list` is not an array.
std::optional<std::vector<ShopCategory>> ReadItems(const Json* list, const char* nameKey, const char* idKey)
{
    if (!list || !list->is_array())
        return std::nullopt;
    std::vector<ShopCategory> items;
    for (const Json& element : *list) {
        if (!element.is_object())
            continue;
        const auto name = element.find(nameKey);
        const auto id = element.find(idKey);
        if (name == element.end() || id == element.end() || !name->is_string() || name->get<std::string>().empty())
            continue;
        if (const auto number = PositiveId(*id))
            items.push_back({ name->get<std::string>(), *number });
    }
    return items;
}

Json ParseJson(std::string_view text)
{
    return Json::parse(text, nullptr, false);
}

ShopCategoryList Load(PlatformSession& session, const std::string& path, std::stop_token stop,
    std::optional<std::vector<ShopCategory>> (*parse)(std::string_view))
{
    ShopCategoryList list;
    const MerchantAnswer answer = MerchantGet(session, path, stop);
    if (!answer.arrived) {
        list.failure = answer.failure;
        return list;
    }
    auto items = ReadPlatformRefusal(answer.text) ? std::nullopt : parse(answer.text);
    if (!items) {
        list.failure = UnreadableAnswerMessage(200, answer.text);
        return list;
    }
    list.ok = true;
    list.items = std::move(*items);
    return list;
}

// A matched word as the answer wrote it, with its JSON escapes read (kept as is when they do not read).
std::string ReadWord(std::string_view raw)
{
    if (raw.find('\\') == std::string_view::npos)
        return std::string(raw);
    const Json value = ParseJson("\"" + std::string(raw) + "\"");
    return value.is_string() ? value.get<std::string>() : std::string(raw);
}

// An answer is understood when it is a JSON object holding "result", without a refusal of the platform
// ("success": false, an error text, a verification demand). Anything else (a captcha or "访问太频繁" answer,
// an expired login, a cut or garbled answer) is a failed query: its message, never an empty result.
std::string UnreadableHotWords(std::string_view text)
{
    const Json json = ParseJson(text);
    if (json.is_object() && json.contains("result") && !ReadPlatformRefusal(text))
        return {};
    return UnreadableAnswerMessage(200, text);
}

} // namespace

const std::array<const char*, 5>& HotWordFinder::Captions()
{
    static const std::array<const char*, 5> captions
        = { "序号", "关键词", "搜索人气指数", "商品数量指数", "词优质指数" };
    return captions;
}

ShopCategoryList HotWordFinder::LoadShopCategories(PlatformSession& session, std::stop_token stop)
{
    return Load(session, "/earth/api/mallInfo/catList?{}", stop, &ParseTopCategories);
}

std::string HotWordFinder::SubCategoryPath(const std::string& mallId, int level, long long parentId)
{
    return "/malls/" + mallId + "/commit/categories?level=" + std::to_string(level)
        + "&parentId=" + std::to_string(parentId);
}

ShopCategoryList HotWordFinder::LoadShopSubCategories(
    PlatformSession& session, int level, long long parentId, std::stop_token stop)
{
    const std::string mallId = session.MallId();
    if ((level != 2 && level != 3) || parentId <= 0 || !IsDigitId(mallId))
        return {};
    return Load(session, SubCategoryPath(mallId, level, parentId), stop,
        level == 2 ? &ParseLevel2Categories : &ParseLevel3Categories);
}

std::optional<std::vector<ShopCategory>> HotWordFinder::ParseTopCategories(std::string_view text)
{
    // Read as JSON first: the names' \u escapes are decoded by the reader, so an escaped quote in a name
    // cannot break the document.
    const Json json = ParseJson(text);
    if (!json.is_object())
        return std::nullopt;
    const auto result = json.find("result");
    return ReadItems(result == json.end() ? nullptr : &*result, "name", "id");
}

std::optional<std::vector<ShopCategory>> HotWordFinder::ParseLevel2Categories(std::string_view text)
{
    const Json json = ParseJson(text);
    return ReadItems(&json, "cat_name", "id");
}

std::optional<std::vector<ShopCategory>> HotWordFinder::ParseLevel3Categories(std::string_view text)
{
    // Each element carries its own name and id, so a name missing in one element cannot shift the pairs.
    const Json json = ParseJson(text);
    return ReadItems(&json, "cat_name", "cat_id_3");
}

std::string HotWordFinder::QueryBody(const HotWordQuery& query, const std::string& word)
{
    Json body;
    body["index"] = 0;
    body["offset"] = 1000;
    body["cat_1_id"] = query.category_ids[0];
    body["cat_2_id"] = query.category_ids[1];
    body["cat_3_id"] = query.category_ids[2];
    body["query"] = word;
    body["sort"] = "heat";
    body["asc"] = false;
    body["days"] = query.days == 1 ? "1" : "7";
    return JsonDoc::Serialize(body);
}

std::vector<HotWordRow> HotWordFinder::ParseHotWords(std::string_view text)
{
    std::vector<HotWordRow> rows;
    RegexMatcher matcher;
    if (!matcher.Execute(kHotWordPattern, text))
        return rows;
    for (int m = 1; m <= matcher.MatchCount(); ++m) {
        HotWordRow row;
        row.word = ReadWord(matcher.SubMatchView(m, 3));
        row.heat = matcher.SubMatch(m, 1);
        row.richness = matcher.SubMatch(m, 2);
        row.quality = QualityIndex(row.heat, row.richness);
        rows.push_back(std::move(row));
    }
    return rows;
}

std::string HotWordFinder::QualityIndex(std::string_view heat, std::string_view richness)
{
    const auto h = ParseWholeUnits(heat);
    const auto r = ParseWholeUnits(richness);
    if (!h || !r || *h < 0 || *r <= 0)
        return "0";
    // heat × 100 / richness, half up, without a double and without overflow.
    const __int128 scaled = static_cast<__int128>(*h) * 200 + *r;
    __int128 index = scaled / (static_cast<__int128>(*r) * 2);
    std::string digits;
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(index % 10)));
        index /= 10;
    } while (index > 0);
    return digits;
}

std::vector<std::string> HotWordFinder::SplitWords(std::string_view text)
{
    std::string lines;
    lines.reserve(text.size());
    for (char c : text)
        if (c != '\r')
            lines += c;
    return SplitText(lines, "\n");
}

HotWordSummary HotWordFinder::QueryHotWords(PlatformSession& session, const HotWordQuery& query, HotWordSink& sink,
    std::stop_token stop, std::chrono::milliseconds pause)
{
    HotWordSummary summary;
    std::vector<std::string> words = query.words;
    if (words.empty())
        words.emplace_back();
    bool failed = false;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (stop.stop_requested()) {
            summary.stopped = true;
            return summary;
        }
        const MerchantAnswer answer
            = MerchantPost(session, kQueryPath, QueryBody(query, words[i]), stop, kHotWordJsonHeader);
        if (stop.stop_requested()) {
            summary.stopped = true;
            return summary;
        }
        std::vector<HotWordRow> rows;
        const std::string unreadable = answer.arrived ? UnreadableHotWords(answer.text) : answer.failure;
        if (!answer.arrived || !unreadable.empty()) {
            // A refusal or a lost answer is a failure, never an empty result.
            if (!failed) {
                // a refusal of this one word is named with the word; a captcha or a lost login is not the word's
                const auto refusal = answer.arrived ? ReadPlatformRefusal(answer.text) : std::nullopt;
                if (refusal && !refusal->verification && !refusal->expired_login && !refusal->text.empty()
                    && !words[i].empty())
                    summary.message = words[i] + "：" + refusal->text;
                else
                    summary.message = unreadable.empty() ? std::string(kFailedMessage) : unreadable;
            }
            failed = true;
        } else {
            rows = ParseHotWords(answer.text);
        }
        if (!rows.empty()) {
            summary.rows += static_cast<int>(rows.size());
            sink.RowsAdded(std::move(rows));
        }
        if (i + 1 < words.size() && !Delay(pause, stop)) {
            summary.stopped = true;
            return summary;
        }
    }
    summary.completed = !failed;
    if (!failed)
        summary.message = kDoneMessage;
    return summary;
}

} // namespace shangque
