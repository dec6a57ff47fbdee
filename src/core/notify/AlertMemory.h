#pragma once
// What has been alerted already: the group-order ids and refund order numbers that went out through the
// alert channels, kept in the data folder ("alerted.txt"), so that a restart of the program, a new CLI run
// or "清空" on the refund page never sends them again. The lists on the pages keep their own rules (a
// cycle lists every open group order again, with its sound); only the alerts are filtered here.
//
//   AlertMemory memory;                                            // <data folder>/alerted.txt
//   std::vector<std::string> fresh = memory.TakeNew(AlertMemory::kRefund, orderNumbers, now);
//   ... alert the rows whose order number is in `fresh` ...
//   memory.Forget(AlertMemory::kRefund, fresh);                    // the alert reached no channel
//
// One line per key: kind, key and the Unix time it was alerted, separated by tabs. The file is read again
// before every take (the window and a CLI run may share it) and written whole through a temporary file,
// owner-only. Keys are forgotten once they can no longer come back: group orders after two days (a group
// lasts at most a day), refund applications after 31 days (the watcher reads the last 30).
// Safe to use from several threads.
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace shangque {

class AlertMemory {
public:
    static constexpr const char* kGroupOrder = "group_order";
    static constexpr const char* kRefund = "refund";
    static constexpr const char* kFileName = "alerted.txt";

    // The memory of the data folder.
    AlertMemory();
    explicit AlertMemory(std::filesystem::path file);

    const std::filesystem::path& path() const { return m_file; }

    // The keys of `kind` that were not alerted before, in order and each once; they count as alerted
    // from now on. When the file cannot be written the keys are still returned (an alert that might
    // repeat is better than one lost) and `error` says why.
    std::vector<std::string> TakeNew(const std::string& kind, const std::vector<std::string>& keys, long long now);

    // The keys of `kind` count as not alerted again (their alert was delivered nowhere), so that the next
    // take returns them.
    void Forget(const std::string& kind, const std::vector<std::string>& keys);

    // Whether a key of `kind` was alerted (tests, the pages).
    bool Knows(const std::string& kind, const std::string& key) const;

    // The last write failure ("" when the last write succeeded).
    std::string error() const;

    // Seconds after which a key of `kind` is forgotten.
    static long long KeepSeconds(const std::string& kind);

private:
    struct Entry {
        std::string kind;
        std::string key;
        long long time = 0;
    };
    std::vector<Entry> Read() const;
    // Writes the entries whole; on failure m_error names the file and `consequence`.
    void Write(const std::vector<Entry>& entries, const char* consequence);

    std::filesystem::path m_file;
    mutable std::mutex m_mutex;
    std::string m_error;
};

// The current Unix time in seconds.
long long AlertClockNow();

} // namespace shangque
