#pragma once
// The file "idjl": the ids of every goods item ever marked in the competitor monitor, so that the list can
// be rebuilt later ("监控历史"). Its text is a vertical bar, then each goods id followed by a vertical bar
// ("|123|456|"); a missing or empty file counts as "|". Only all-digit ids are ever written, each once.
// Every write replaces the whole file through a temporary file, so a crash never leaves half a list.
//
//   MonitoredGoodsFile file(DataFolder::WorkingDataPath("idjl"));
//   file.Add("123");            // "|123|"
//   file.Ids();                 // {"123"}
//   file.Remove("123");         // "|"
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace shangque {

class MonitoredGoodsFile {
public:
    explicit MonitoredGoodsFile(std::filesystem::path file);

    const std::filesystem::path& file() const { return m_file; }

    // The file's text; "|" when it is missing or empty; nullopt when it exists but cannot be read.
    std::optional<std::string> ReadText() const;
    // The ids in file order (empty pieces skipped); empty when the file cannot be read.
    std::vector<std::string> Ids() const;
    bool Contains(const std::string& goods_id) const;

    // Adds the id unless it is there. False (nothing written) for an id that is not all digits, a file that
    // cannot be read, or a failed write; `error` says why.
    bool Add(const std::string& goods_id, std::string* error = nullptr);
    // Removes the exact item "|" + id + "|" (every occurrence), keeping the rest of the text as it was.
    bool Remove(const std::string& goods_id, std::string* error = nullptr);

private:
    bool Write(const std::string& text, std::string* error) const;

    std::filesystem::path m_file;
};

} // namespace shangque
