#pragma once
// The record of every write to the merchant backend (limits, bids, added and removed keywords, the limit
// raiser's writes): the SQLite file "journal.db" in the data folder, one row per changed thing. A write is
// recorded before it is sent (result "未收到结果") and its outcome is filled in when it is known, so a
// write whose answer never came still shows. A journal that cannot be written stops the write: the
// callers send nothing when Begin fails.
//
//   WriteJournal journal;                                   // <data folder>/journal.db
//   std::vector<JournalEntry> rows = {{.shop = "445566", .tool = "修改限额", .plan_id = "1001", ...}};
//   if (!journal.Begin(rows)) return Refuse(journal.Error());   // nothing sent
//   ... send ...
//   journal.Finish(rows, JournalResultText(ok, reason));    // "成功" or "失败：" + reason
//   auto list = journal.Read("2026-12-01");                 // newest first, from that day on
//
// Safe from any thread: the calls of one process take turns.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace shangque {

struct JournalEntry {
    std::int64_t id = 0; // set by Begin
    std::string time; // local time, "YYYY-MM-DD hh:mm:ss" (set by Begin when empty)
    std::string shop; // the shop's mall id
    std::string tool; // "修改限额", "修改出价", "添加关键词", "删除关键词", "自动加价"
    std::string plan_id;
    std::string plan_name;
    std::string goods_id;
    std::string keyword;
    std::string old_value; // yuan; "" where there was none (an added keyword)
    std::string new_value; // yuan; "" where there is none (a removed keyword)
    std::string result; // "成功", "失败：…", or kPendingResult

    // "对象": plan, goods item and keyword as far as they apply ("计划 1001 T恤推广 / 宝贝 880001 / 关键词 女鞋").
    std::string Target() const;
};

// "成功", or "失败：" + reason.
std::string JournalResultText(bool ok, const std::string& reason);

class WriteJournal {
public:
    static constexpr const char* kFileName = "journal.db";
    static constexpr const char* kPendingResult = "未收到结果";
    static constexpr const char* kUnwritablePrefix = "操作记录无法写入，未提交：";

    // The journal of the data folder.
    WriteJournal();
    explicit WriteJournal(std::filesystem::path file);

    // Appends the rows with result kPendingResult and sets their ids (and times). All or nothing: false
    // when the file cannot be written, with the reason in Error().
    bool Begin(std::vector<JournalEntry>& entries);
    // Sets the result of rows appended by Begin. False when it could not be written.
    bool Finish(const std::vector<JournalEntry>& entries, const std::string& result);
    // The rows, newest first; with `sinceDate` ("YYYY-MM-DD") only those of that day and later.
    // nullopt when the file cannot be read (a missing file is an empty journal).
    std::optional<std::vector<JournalEntry>> Read(const std::string& sinceDate = {});

    const std::filesystem::path& file() const { return m_file; }
    const std::string& Error() const { return m_error; }

    // The captions of the journal's list: 时间 店铺 操作 对象 原值 新值 结果.
    static const std::vector<std::string>& Captions();
    static std::vector<std::string> Cells(const JournalEntry& entry);

private:
    std::filesystem::path m_file;
    std::string m_error;
};

} // namespace shangque
