#pragma once
// The text of one answer, checked as UTF-8 once and then shared, read-only, by every pattern and reader
// that runs over it. A RegexMatcher searches a PageText in place: no copy of the body per pattern, no
// second check, and the matcher keeps the text alive for as long as its matches are read.
//
//   PageText page = PageText::FromBody(std::move(body));    // the answer's bytes, moved in
//   RegexMatcher re;
//   re.Execute(R"("goods_id":(\d+))", page, false, false);
//   for (int i = 1; i <= re.MatchCount(); ++i) ids.emplace_back(re.SubMatchView(i, 1));
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace shangque {

class PageText {
public:
    PageText() = default;

    // Response bytes as text, exactly as Utf8BytesToText reads them: the text ends at the first NUL byte, a
    // leading byte-order mark goes, and each byte that starts no valid UTF-8 sequence becomes U+FFFD. A
    // body that is valid UTF-8 is taken over without a copy.
    static PageText FromBody(std::string body);

    // Text as it is, except that each byte that starts no valid UTF-8 sequence becomes U+FFFD (no NUL or
    // byte-order-mark handling).
    static PageText FromText(std::string text);

    std::string_view View() const { return m_storage ? std::string_view(*m_storage).substr(m_offset, m_size) : ""; }
    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }

    // True when bytes had to be replaced: the text is not byte for byte what was given.
    bool Repaired() const { return m_repaired; }

private:
    static PageText Checked(std::string bytes, std::size_t offset, std::size_t size);

    std::shared_ptr<const std::string> m_storage;
    std::size_t m_offset = 0;
    std::size_t m_size = 0;
    bool m_repaired = false;
};

} // namespace shangque
