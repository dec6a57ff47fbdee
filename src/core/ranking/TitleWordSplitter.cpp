/*
 * Fetches a goods item's page to read its name, posts the id and name to the merchant host's
 * keywords endpoint with the caller's cookie text, and turns every quoted word of the answer into
 * CR LF separated lines. A missing or ill-formed id returns before any request. A host that Hosts
 * leaves empty skips its request, so the name or answer stays empty and the result is still ok,
 * with a shorter or empty text. The cookie text is written back after the post so the caller keeps
 * whatever the request left in it.
 */
#include "ranking/TitleWordSplitter.h"

#include "extract/RegexMatcher.h"
#include "ranking/GoodsSummary.h"
#include "ranking/KeywordRankFinder.h"
#include "util/Text.h"
#include "web/Hosts.h"
#include "web/HttpClient.h"

namespace shangque {

std::string TitleWordSplitter::GoodsNameOf(std::string_view goodsPage)
{
    return TextBetween(goodsPage, R"(goodsName":")", "\"");
}

std::string TitleWordSplitter::RequestBody(const std::string& goods_id, const std::string& name)
{
    // The id goes unquoted as a JSON number, which is why SplitTitleWords checks IsGoodsId first;
    // "880001" and name "abc" give {"goodsList":[{"goodsId":880001,"goodsName":"abc"}]}.
    return R"({"goodsList":[{"goodsId":)" + goods_id + R"(,"goodsName":")" + name + R"("}]})";
}

std::string TitleWordSplitter::WordsToKeywordText(std::string_view answer)
{
    RegexMatcher matcher;
    // The lazy group makes each word end at the first double quote after it.
    matcher.Execute(R"re("word":"(.*?)")re", answer, false, false, true);
    std::string text;
    for (int i = 1; i <= matcher.MatchCount(); ++i) {
        // The separator goes before each word, so the text starts with CR LF; after DedupeJoined
        // leaves each word once, RemoveBlankLines drops that empty first line and any empty word.
        text += "\r\n";
        text += matcher.SubMatchView(i, 1);
    }
    return RemoveBlankLines(DedupeJoined(text, "\r\n"));
}

TitleWordsResult TitleWordSplitter::SplitTitleWords(const std::string& goods_id, std::string& cookies,
                                                    std::stop_token stop)
{
    TitleWordsResult result;
    if (goods_id.empty()) {
        result.message = kMissingGoodsIdMessage;
        return result;
    }
    if (!IsGoodsId(goods_id)) { // it goes into a URL and, unquoted, into a JSON body
        result.message = KeywordRankFinder::kBadGoodsIdMessage;
        return result;
    }
    std::string name;
    if (const std::string web = Hosts::Get("mobile_web"); !web.empty()) {
        HttpRequest page;
        page.url = web + "/goods.html?goods_id=" + goods_id;
        page.stop = stop;
        name = GoodsNameOf(HttpClient::FetchText(page));
    }
    std::string answer;
    // A stop requested during the page fetch skips the post.
    if (const std::string merchant = Hosts::Get("merchant"); !merchant.empty() && !stop.stop_requested()) {
        HttpRequest words;
        words.url = merchant + "/venus/api/query/keywords";
        words.method = "post";
        words.headers = "Content-Type:application/json; charset=UTF-8";
        words.body_text = RequestBody(goods_id, name);
        words.cookies = cookies;
        words.stop = stop;
        answer = HttpClient::FetchText(words);
        cookies = words.cookies;
    }
    // Ok even when a host is unset or a fetch fails; the keyword text is then empty.
    result.ok = true;
    result.keywords_text = WordsToKeywordText(answer);
    result.message = kDoneMessage;
    return result;
}

} // namespace shangque
