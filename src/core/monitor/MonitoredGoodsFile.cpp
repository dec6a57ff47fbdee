/*
 * Keeps the monitor history as one bar-delimited text file that is read whole on every call, with
 * no caching, so each call sees what others wrote since the last. ReadText is the single reader:
 * Ids, Contains, Add and Remove all start from it. Add and Remove build the complete new text and
 * hand it to Write, which makes the folder and replaces the file. A read failure stops Add and
 * Remove before anything is written.
 */
#include "monitor/MonitoredGoodsFile.h"

#include "store/DataFolder.h"
#include "util/AtomicFile.h"

#include <fstream>
#include <sstream>
#include <system_error>

namespace shangque {

namespace {

bool AllDigits(const std::string& text)
{
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

void SetError(std::string* error, const std::string& text)
{
    if (error)
        *error = text;
}

} // namespace

MonitoredGoodsFile::MonitoredGoodsFile(std::filesystem::path file)
    : m_file(std::move(file))
{
}

std::optional<std::string> MonitoredGoodsFile::ReadText() const
{
    std::error_code ec;
    // A missing file reads as the empty list "|", but an error while checking (ec set) is a read
    // failure, so Add never overwrites a file it could not see.
    if (!std::filesystem::exists(m_file, ec))
        return ec ? std::nullopt : std::optional<std::string>("|");
    std::ifstream in(m_file, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad())
        return std::nullopt;
    std::string content = text.str();
    return content.empty() ? std::string("|") : content;
}

std::vector<std::string> MonitoredGoodsFile::Ids() const
{
    std::vector<std::string> ids;
    const auto text = ReadText();
    if (!text)
        return ids;
    std::size_t pos = 0;
    // The `<=` lets the piece after the final bar be taken too; for "|123|" the pieces are "",
    // "123" and "", and only "123" is kept.
    while (pos <= text->size()) {
        std::size_t end = text->find('|', pos);
        if (end == std::string::npos)
            end = text->size();
        if (end > pos)
            ids.push_back(text->substr(pos, end - pos));
        pos = end + 1;
    }
    return ids;
}

bool MonitoredGoodsFile::Contains(const std::string& goods_id) const
{
    const auto text = ReadText();
    // Wrapping the id in bars matches whole items only: "12" is not found in "|123|".
    return text && !goods_id.empty() && text->find("|" + goods_id + "|") != std::string::npos;
}

bool MonitoredGoodsFile::Add(const std::string& goods_id, std::string* error)
{
    if (!AllDigits(goods_id)) {
        SetError(error, "not a goods id: " + goods_id);
        return false;
    }
    const auto text = ReadText();
    if (!text) {
        SetError(error, m_file.string() + ": cannot be read");
        return false;
    }
    if (text->find("|" + goods_id + "|") != std::string::npos)
        return true;
    std::string updated = *text;
    if (updated.empty() || updated.back() != '|')
        updated += '|'; // a hand-edited file without its closing bar
    return Write(updated + goods_id + "|", error);
}

bool MonitoredGoodsFile::Remove(const std::string& goods_id, std::string* error)
{
    const auto text = ReadText();
    if (!text) {
        SetError(error, m_file.string() + ": cannot be read");
        return false;
    }
    const std::string item = "|" + goods_id + "|";
    std::string updated = *text;
    bool changed = false;
    for (std::size_t at = updated.find(item); !goods_id.empty() && at != std::string::npos;
         at = updated.find(item, at)) {
        updated.replace(at, item.size(), "|");
        changed = true;
    }
    // Nothing is written when the id was absent, so removing a missing id succeeds without
    // touching the file.
    return !changed || Write(updated, error);
}

bool MonitoredGoodsFile::Write(const std::string& text, std::string* error) const
{
    if (!DataFolder::EnsureParentOf(m_file)) {
        SetError(error, m_file.parent_path().string() + ": cannot be created");
        return false;
    }
    std::string reason;
    if (!ReplaceFileContents(m_file, text, 0644, &reason)) {
        SetError(error, m_file.string() + ": " + reason);
        return false;
    }
    return true;
}

} // namespace shangque
