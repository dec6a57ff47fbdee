#include "table/XlsExport.h"

#include "util/GbkCodec.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace shangque {

namespace fs = std::filesystem;

namespace {

// Writes bytes to a temporary file beside `file` and renames it over `file`; on failure nothing of the
// new text is left behind and an old file of that name is untouched.
bool ReplaceFile(const fs::path& file, const std::string& bytes)
{
    fs::path temp = file;
    temp += ".tmp" + std::to_string(::getpid());
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    bool ok = true;
    std::size_t done = 0;
    while (ok && done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        if (ok)
            done += static_cast<std::size_t>(n);
    }
    ok = ::close(fd) == 0 && ok;
    std::error_code ec;
    if (ok) {
        fs::rename(temp, file, ec);
        ok = !ec;
    }
    if (!ok)
        fs::remove(temp, ec);
    return ok;
}

void AddCell(std::string& out, const char* tag, const std::string& text)
{
    out += "    <";
    out += tag;
    out += '>';
    out += HtmlEscape(text);
    out += "</";
    out += tag;
    out += ">\r\n";
}

} // namespace

std::string HtmlEscape(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string XlsTableText(const ListTable& table, bool with_header)
{
    const std::size_t columns = table.captions.size();
    if (columns == 0 && table.rows.empty())
        return {};
    std::string out = "<table border=\"1\">\r\n";
    if (with_header && columns > 0) {
        out += "  <tr>\r\n";
        for (const auto& caption : table.captions)
            AddCell(out, "th", caption);
        out += "  </tr>\r\n";
    }
    static const std::string kEmpty;
    for (const auto& row : table.rows) {
        out += "  <tr>\r\n";
        for (std::size_t c = 0; c < columns; ++c)
            AddCell(out, "td", c < row.size() ? row[c] : kEmpty);
        out += "  </tr>\r\n";
    }
    out += "</table>\r\n";
    return out;
}

bool ExportListToXls(const ListTable& table, const fs::path& file, bool with_header)
{
    const std::string text = XlsTableText(table, with_header);
    if (text.empty())
        return false;
    return ReplaceFile(file, Utf8ToGbk(text));
}

} // namespace shangque
