#pragma once
// The settings file: a plain INI file ("[section]" lines and "key=value" lines) stored in GBK, held in
// memory as UTF-8. Sections and keys are found without regard to ASCII letter case, as INI files are.
// Everything read from the file is kept and written back, so a writer that sets a few keys of one section
// leaves the other sections (hosts, proxy, ...) as they were.
//
//   SettingsFile file(SettingsFile::DefaultPath());
//   file.Load();                                   // a missing file is simply empty
//   file.Set("编辑框", "编辑框2关键词排名2关键词", EncodeEditText(text));
//   file.Save();                                   // temporary file + rename; creates the folder
//
// Not thread-safe: one object per window save/restore, on one thread.
#include <filesystem>
#include <string>
#include <vector>

namespace shangque {

class SettingsFile {
public:
    explicit SettingsFile(std::filesystem::path path);

    // <data folder>/setsoft.ini
    static std::filesystem::path DefaultPath();

    const std::filesystem::path& path() const { return m_path; }

    // Reads the file. A missing file gives an empty document and true; a file that exists but cannot be
    // read gives false (and an empty document), and Save() then refuses to write over it until a later
    // Load succeeds: the sections it holds would be lost. Lines that are neither sections nor entries are
    // kept as they are; nothing in the file makes this fail or crash.
    bool Load();

    // The value of key in section; "" when either is missing. Values come back whole, however long.
    std::string Get(const std::string& section, const std::string& key) const;
    bool Has(const std::string& section, const std::string& key) const;
    // Sets (or adds, at the end of the section) a value; the section is added at the end when missing.
    // A line break inside a key or value cannot be stored in the file and is written as a space.
    void Set(const std::string& section, const std::string& key, const std::string& value);
    // Removes one key; false when it was not there.
    bool Remove(const std::string& section, const std::string& key);
    // The keys of a section in file order (empty when the section is missing).
    std::vector<std::string> Keys(const std::string& section) const;
    // The section names in file order.
    std::vector<std::string> Sections() const;

    // Writes the whole document in GBK with CR LF line ends to a temporary file beside the target and
    // renames it over the old file, creating the folder first. False when anything fails, or when the last
    // Load could not read the file; the old file is then left as it was.
    bool Save() const;

    // The document as the file would hold it (UTF-8, CR LF), and the reverse; used by Load/Save and tests.
    std::string ToText() const;
    void FromText(const std::string& utf8Text);

private:
    struct Line {
        bool isEntry = false;
        std::string key;   // entries: the key, trimmed
        std::string value; // entries: the value exactly as after the first "="
        std::string raw;   // the line as read (written back unchanged until Set changes it); other lines
                           // (comments, blank lines, broken lines) are only this
    };
    struct Section {
        std::string name;
        std::vector<Line> lines;
        bool hasHeader = true; // false only for the lines before the first section header
    };

    const Section* FindSection(const std::string& name) const;
    Section* FindSection(const std::string& name);

    std::filesystem::path m_path;
    std::vector<Section> m_sections;
    bool m_unreadable = false; // the last Load found a file it could not read
};

} // namespace shangque
