#pragma once
// "按id智能拆词": asks the merchant backend into which search words it splits a goods item's title, and
// turns the answer into the keyword box's text (one word a line, each once, no blank lines). Needs the
// merchant login's cookie text, which the requests update.
//
//   std::string cookies = session.CookieText();
//   TitleWordsResult result = TitleWordSplitter::SplitTitleWords("880001", cookies, stop);
//   session.UpdateCookieText(sent, cookies);
//   if (result.ok) keywordBox = result.keywords_text;   // then show result.message ("智能拆词完成")
#include <stop_token>
#include <string>
#include <string_view>

namespace shangque {

struct TitleWordsResult {
    bool ok = false;
    std::string keywords_text; // words joined by CR LF
    std::string message;       // "智能拆词完成", or why nothing was asked
};

class TitleWordSplitter {
public:
    static constexpr const char* kMissingGoodsIdMessage = "请先填写宝贝id";
    static constexpr const char* kNotLoggedInMessage = "请先登录拼多多账户";
    static constexpr const char* kDoneMessage = "智能拆词完成";

    // Reads the goods title from the goods page, then the words from the merchant backend. "智能拆词完成"
    // also when the backend gave no words (the text is then empty).
    static TitleWordsResult SplitTitleWords(const std::string& goods_id, std::string& cookies,
                                            std::stop_token stop = {});

    // The goods name of a goods page's text: between the first `goodsName":"` and the next `"`.
    static std::string GoodsNameOf(std::string_view goodsPage);
    // The request body for the title words of one goods item.
    static std::string RequestBody(const std::string& goods_id, const std::string& name);
    // Every `"word":"…"` of the answer, in order, each once, joined by CR LF without blank lines.
    static std::string WordsToKeywordText(std::string_view answer);
};

} // namespace shangque
