/*
 * Keeps a file of tab-separated kind, key and alert-time lines. Every public call rereads the file
 * under one mutex before acting, so calls on one object never interleave. TakeNew drops expired
 * and duplicate lines, appends the keys not seen before and rewrites the file only when something
 * changed. Forget removes keys and rewrites only when any were present. Write replaces the whole
 * file and leaves a failure message in m_error, which error() returns.
 */
#include "notify/AlertMemory.h"

#include "store/DataFolder.h"
#include "util/AtomicFile.h"

#include <charconv>
#include <chrono>
#include <fstream>
#include <set>
#include <sstream>
#include <utility>

namespace shangque {

namespace {

// Seconds in a day; KeepSeconds turns it into 2 days for group orders and 31 days for every other
// kind.
constexpr long long kDay = 86400;

bool Usable(const std::string& text)
{
    // An empty text, or one with a tab or line break, would break the one-line, tab-separated
    // format, so it is never stored or returned.
    return !text.empty() && text.find_first_of("\t\r\n") == std::string::npos;
}

} // namespace

long long AlertClockNow()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

AlertMemory::AlertMemory()
    : AlertMemory(DataFolder::File(kFileName))
{
}

AlertMemory::AlertMemory(std::filesystem::path file)
    : m_file(std::move(file))
{
}

long long AlertMemory::KeepSeconds(const std::string& kind)
{
    // Any other kind, including an unknown one read from the file, gets the 31-day span.
    return kind == kGroupOrder ? 2 * kDay : 31 * kDay;
}

std::vector<AlertMemory::Entry> AlertMemory::Read() const
{
    std::vector<Entry> entries;
    std::ifstream in(m_file, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        // Dropping a trailing CR lets lines written with CRLF still parse.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::size_t first = line.find('\t');
        // Example: "refund\tA1\t1234" gives first 6 and second 9, so the kind is "refund", the key
        // is "A1" and the time is parsed from "1234".
        const std::size_t second = first == std::string::npos ? first : line.find('\t', first + 1);
        if (second == std::string::npos)
            continue; // not a line of ours: dropped at the next write
        Entry entry { line.substr(0, first), line.substr(first + 1, second - first - 1), 0 };
        const char* begin = line.data() + second + 1;
        const char* end = line.data() + line.size();
        const auto [stop, error] = std::from_chars(begin, end, entry.time);
        // The time must fill the rest of the line exactly: an empty field or "12x" fails
        // from_chars or leaves stop short of end, and the line is skipped.
        if (error != std::errc() || stop != end || !Usable(entry.kind) || !Usable(entry.key))
            continue;
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::vector<std::string> AlertMemory::TakeNew(
    const std::string& kind, const std::vector<std::string>& keys, long long now)
{
    std::lock_guard lock(m_mutex);
    std::vector<Entry> entries = Read();
    std::set<std::pair<std::string, std::string>> known;
    std::vector<Entry> kept;
    for (Entry& entry : entries) {
        // Age is measured from the caller's `now`; an entry with a later time has a negative age
        // and stays.
        if (now - entry.time > KeepSeconds(entry.kind))
            continue; // can no longer come back
        // The first line of a kind/key pair wins and later duplicates are dropped, so a rewrite
        // holds each pair once.
        if (known.emplace(entry.kind, entry.key).second)
            kept.push_back(std::move(entry));
    }
    std::vector<std::string> fresh;
    for (const std::string& key : keys) {
        // `known` also collects the keys taken in this call, so a key repeated in `keys` comes
        // back only once.
        if (!Usable(key) || !known.emplace(kind, key).second)
            continue;
        fresh.push_back(key);
        kept.push_back({ kind, key, now });
    }
    // With nothing new and nothing dropped, the file is left untouched and m_error keeps its
    // previous value.
    if (fresh.empty() && kept.size() == entries.size())
        return fresh;
    Write(kept, "已提醒过的可能再次提醒");
    return fresh;
}

void AlertMemory::Forget(const std::string& kind, const std::vector<std::string>& keys)
{
    if (keys.empty())
        return;
    std::lock_guard lock(m_mutex);
    std::vector<Entry> entries = Read();
    const std::set<std::string> gone(keys.begin(), keys.end());
    const auto removed
        = std::erase_if(entries, [&](const Entry& entry) { return entry.kind == kind && gone.count(entry.key) != 0; });
    if (removed != 0)
        Write(entries, "未送达的提醒不会再发");
}

void AlertMemory::Write(const std::vector<Entry>& entries, const char* consequence)
{
    std::string text;
    for (const Entry& entry : entries)
        text += entry.kind + "\t" + entry.key + "\t" + std::to_string(entry.time) + "\n";
    std::string error;
    // The parent folder is created first; a failure message carries the path, the writer's error
    // text when it gave one, and the consequence.
    if (!DataFolder::EnsureParentOf(m_file) || !ReplaceFileContents(m_file, text, 0600, &error))
        m_error = "提醒记录无法保存（" + m_file.string() + (error.empty() ? "" : "：" + error) + "），" + consequence;
    else
        m_error.clear();
}

bool AlertMemory::Knows(const std::string& kind, const std::string& key) const
{
    std::lock_guard lock(m_mutex);
    // The file is read each time, so this sees other writers' lines and still counts expired ones
    // until the next rewrite.
    for (const Entry& entry : Read())
        if (entry.kind == kind && entry.key == key)
            return true;
    return false;
}

std::string AlertMemory::error() const
{
    std::lock_guard lock(m_mutex);
    return m_error;
}

} // namespace shangque
