/*
 * Keeps an INI file as a list of sections, each a list of lines that remember their text as read,
 * so that a load followed by a save writes back unchanged every line Set did not touch. Load reads
 * the bytes, decodes GBK or strips a UTF-8 mark, and hands the text to FromText; Get, Has, Set,
 * Remove, Keys and Sections work on that list; Save turns it back into text with ToText and writes
 * it in GBK. m_unreadable ties Load to Save: a failed read blocks saving until a later Load
 * succeeds.
 */
#include "store/SettingsFile.h"

#include "util/AtomicFile.h"

#include "store/DataFolder.h"
#include "util/GbkCodec.h"

#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <sstream>
#include <unistd.h>
#include <utility>

namespace shangque {

namespace fs = std::filesystem;

namespace {

std::string Trim(std::string_view text)
{
    // Only spaces and tabs count as blanks; a trailing CR is removed separately by FromText.
    const char* blanks = " \t";
    std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return {};
    std::size_t last = text.find_last_not_of(blanks);
    return std::string(text.substr(first, last - first + 1));
}

// INI names match without regard to ASCII letter case.
bool SameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

// A line break cannot live inside one INI line: it would end the entry and start a new one.
std::string OneLine(std::string text)
{
    for (char& c : text)
        if (c == '\r' || c == '\n')
            c = ' ';
    return text;
}


} // namespace

SettingsFile::SettingsFile(fs::path path) : m_path(std::move(path)) {}

fs::path SettingsFile::DefaultPath()
{
    return DataFolder::File("setsoft.ini");
}

bool SettingsFile::Load()
{
    m_sections.clear();
    m_unreadable = false;
    std::error_code ec;
    // Only an error from the existence check itself marks the file unreadable; a plainly missing
    // file is an empty document.
    if (!fs::exists(m_path, ec)) {
        m_unreadable = bool(ec);
        return !ec;
    }
    // Set before the checks, so each early return below leaves Save refusing to write.
    m_unreadable = true; // until the bytes are in
    if (!fs::is_regular_file(m_path, ec))
        return false;
    std::ifstream in(m_path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (in.bad())
        return false;
    m_unreadable = false;
    std::string raw = bytes.str();
    // Text that starts with the UTF-8 byte order mark is taken as UTF-8 with the mark dropped;
    // anything else is decoded as GBK.
    if (raw.rfind("\xEF\xBB\xBF", 0) == 0)
        FromText(raw.substr(3)); // saved as UTF-8 by an editor
    else
        FromText(GbkToUtf8(raw));
    return true;
}

void SettingsFile::FromText(const std::string& utf8Text)
{
    m_unreadable = false;
    m_sections.clear();
    // Lines before the first header go to a section without a header, which is removed at the end
    // when it got no lines, so ToText adds nothing for it.
    m_sections.push_back({{}, {}, false});
    std::size_t start = 0;
    while (start < utf8Text.size()) {
        std::size_t end = utf8Text.find('\n', start);
        if (end == std::string::npos)
            end = utf8Text.size();
        std::string_view line(utf8Text.data() + start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);

        std::string trimmed = Trim(line);
        std::size_t close = trimmed.find(']');
        // A header is a trimmed line starting with "[" that holds a "]"; the name is the trimmed
        // text up to the first "]", and ToText rewrites it, so "[ Hosts ] x" comes back as
        // "[Hosts]".
        if (!trimmed.empty() && trimmed[0] == '[' && close != std::string::npos) {
            m_sections.push_back({Trim(std::string_view(trimmed).substr(1, close - 1)), {}, true});
            continue;
        }
        Line entry;
        std::size_t eq = line.find('=');
        // An entry needs an "=", no ";" as first non-blank character and a non-empty key, so "=x"
        // and "; a=b" stay plain lines; trimmed is never empty here because the line holds "=".
        if (eq != std::string_view::npos && trimmed[0] != ';')
            entry.key = Trim(line.substr(0, eq));
        if (!entry.key.empty()) {
            entry.isEntry = true;
            // The value keeps its blanks: " a = b " gives key "a" and value " b ".
            entry.value = std::string(line.substr(eq + 1));
        }
        entry.raw = std::string(line);
        m_sections.back().lines.push_back(std::move(entry));
    }
    if (m_sections.front().lines.empty())
        m_sections.erase(m_sections.begin());
}

std::string SettingsFile::ToText() const
{
    std::string out;
    for (const Section& section : m_sections) {
        if (section.hasHeader)
            out += "[" + section.name + "]\r\n";
        for (const Line& line : section.lines)
            out += (line.isEntry && line.raw.empty() ? line.key + "=" + line.value : line.raw) + "\r\n";
    }
    return out;
}

const SettingsFile::Section* SettingsFile::FindSection(const std::string& name) const
{
    // With two sections of the same name, every lookup uses the first one.
    for (const Section& section : m_sections)
        if (section.hasHeader && SameName(section.name, name))
            return &section;
    return nullptr;
}

SettingsFile::Section* SettingsFile::FindSection(const std::string& name)
{
    // Reuses the const search; dropping const from its result is sound because this object itself
    // is not const.
    return const_cast<Section*>(std::as_const(*this).FindSection(name));
}

std::string SettingsFile::Get(const std::string& section, const std::string& key) const
{
    if (const Section* found = FindSection(section))
        for (const Line& line : found->lines)
            if (line.isEntry && SameName(line.key, key))
                return line.value;
    return {};
}

bool SettingsFile::Has(const std::string& section, const std::string& key) const
{
    if (const Section* found = FindSection(section))
        for (const Line& line : found->lines)
            if (line.isEntry && SameName(line.key, key))
                return true;
    return false;
}

void SettingsFile::Set(const std::string& section, const std::string& key, const std::string& value)
{
    // A key that is blank after trimming is ignored, so Set never writes a line that FromText
    // would not read back as an entry.
    const std::string cleanKey = Trim(OneLine(key));
    if (cleanKey.empty())
        return;
    Section* found = FindSection(section);
    if (!found) {
        m_sections.push_back({OneLine(section), {}, true});
        found = &m_sections.back();
    }
    for (Line& line : found->lines) {
        if (line.isEntry && SameName(line.key, cleanKey)) {
            line.value = OneLine(value);
            line.raw.clear(); // written anew as key=value
            return;
        }
    }
    // After the last entry, so that blank lines closing the section stay at its end.
    auto at = found->lines.end();
    // Walks back over trailing blank lines only: lines "a=1", "", "" get the new entry right after
    // "a=1", and a comment line stops the walk.
    while (at != found->lines.begin() && !std::prev(at)->isEntry && Trim(std::prev(at)->raw).empty())
        --at;
    found->lines.insert(at, Line{true, cleanKey, OneLine(value), {}});
}

bool SettingsFile::Remove(const std::string& section, const std::string& key)
{
    if (Section* found = FindSection(section)) {
        for (auto it = found->lines.begin(); it != found->lines.end(); ++it) {
            if (it->isEntry && SameName(it->key, key)) {
                // Only the first matching entry is removed; a duplicate key further down stays and
                // Get returns it from then on.
                found->lines.erase(it);
                return true;
            }
        }
    }
    return false;
}

std::vector<std::string> SettingsFile::Keys(const std::string& section) const
{
    std::vector<std::string> keys;
    if (const Section* found = FindSection(section))
        for (const Line& line : found->lines)
            if (line.isEntry)
                keys.push_back(line.key);
    return keys;
}

std::vector<std::string> SettingsFile::Sections() const
{
    std::vector<std::string> names;
    for (const Section& section : m_sections)
        if (section.hasHeader)
            names.push_back(section.name);
    return names;
}

bool SettingsFile::Save() const
{
    if (m_unreadable)
        return false; // writing now would replace the file's sections with only what this document holds
    // Owner-only: the file holds the alert robots' addresses, whose tokens let anyone post to the merchant's
    // groups (and, from the command line, the 钉钉 signing secret, used only while no one else can read it).
    return DataFolder::EnsureParentOf(m_path) && ReplaceFileContents(m_path, Utf8ToGbk(ToText()), 0600);
}

} // namespace shangque
