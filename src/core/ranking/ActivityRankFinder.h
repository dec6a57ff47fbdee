#pragma once
// Finds where goods items stand in the platform's activity channels (the tab "活动排名", the CLI): for each
// goods id it reads the first five pages of 200 goods of the chosen channel (and sub-channel) and reports
// every hit with its position, up to 1000 places deep; a hit also raises a "hit" event, for which the page
// plays its alert sound. In the second way of use it lists every item of those pages. Nothing is stored.
//
//   auto subs = ActivityRankFinder::LoadActivitySubChannels(ActivityRankFinder::kFamousBrand);
//   finder.Start(input, sink);      // UI thread: a lookup still running is stopped first
//   finder.Stop();                  // the request in flight is aborted; no event follows
//   finder.RunActivityLookup(input, sink, stop);           // the same on the calling thread (CLI)
//
// A page that does not arrive (or is no channel page) is asked for once more; when it fails again the
// positions after it are unknown, so a goods id not found before it gets a row "查询失败" (not "no rank")
// and the lookup goes on with the next one.
#include "jobs/Job.h"
#include "ranking/ActivityRankRow.h"
#include "ranking/CategoryRankRow.h"

#include <chrono>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace shangque {

struct ActivityLookupInput {
    int channel = -1; // 111, 222, 107 or 113; -1: none chosen
    long long sub_channel = -1; // -1: none chosen
    std::vector<std::string> goods_ids; // the lines of the goods-id box
    bool list_all = false; // "显示该分类下的所有宝贝(500个左右)"
    bool timed = false; // "定时查询" is ticked: no closing message
};

struct ActivityLookupSummary {
    bool completed = false; // ran through every goods id
    int rows = 0;
    int hits = 0; // hits of looked-up goods ids (sounds)
    std::vector<std::string> failed_goods; // goods ids that could not be checked
    bool listing_failed = false; // listing all: a page could not be read, the list is incomplete

    bool AnyFailed() const { return listing_failed || !failed_goods.empty(); }
};

// The sub-channels of a channel, or the message that replaces them.
struct SubChannelList {
    std::vector<CategoryItem> items;
    std::string message;
};

// Events of a lookup, called on the thread that runs it.
class ActivityRankSink {
public:
    virtual ~ActivityRankSink() = default;
    // The header row is written again (a lookup starts; rows already there stay).
    virtual void LookupStarted() { }
    // A looked-up goods item was found: the alert sound.
    virtual void Hit(const std::string& goods_id) { }
    // The rows of one page, in order.
    virtual void RowsAdded(std::vector<ActivityRankRow> rows) = 0;
    virtual void Message(const std::string& text) = 0;
    // The lookup ended (not called for a lookup stopped from outside).
    virtual void Finished(const ActivityLookupSummary& summary) { }
};

class ActivityRankFinder {
public:
    static constexpr int kFamousBrand = 111;
    static constexpr int kNewArrivals = 222;
    static constexpr int kShopping = 107;
    static constexpr int kPenny = 113;
    static constexpr int kPages = 5;
    static constexpr int kPageSize = 200;

    static constexpr const char* kSoundHint = "提示：找到排名会声音提示。";
    static constexpr const char* kDepthHint
        = "提示：查1000名以内，结果为空，表示排名在1000名以外。部分活动是千人千面的，"
          "变动较快，不一定和手机上一样，请知晓。";
    static constexpr const char* kNoSubChannelsMessage = "新品没有二级分类";
    static constexpr const char* kChooseSubChannelMessage = "请选择二级分类再查询";
    static constexpr const char* kMissingGoodsMessage = "请填写宝贝id";
    static constexpr const char* kBadGoodsIdMessage = "宝贝id只能是数字";
    static constexpr const char* kFailedText = "查询失败";
    // "活动排名" of a goods id read to the end of the pages without a hit.
    static constexpr const char* kNotFoundText = "未找到排名";
    // The closing message when goods ids could not be checked; their ids follow, one per line.
    static constexpr const char* kFailedGoodsMessage = "查询失败（网络或平台没有回应）的宝贝id：";
    static constexpr const char* kListingFailedMessage = "查询失败：列表没有读完（网络或平台没有回应）。";
    static constexpr const char* kDoneMessage = "完成";
    static constexpr const char* kNoDate = "无";

    ActivityRankFinder() = default;
    ~ActivityRankFinder();
    ActivityRankFinder(const ActivityRankFinder&) = delete;
    ActivityRankFinder& operator=(const ActivityRankFinder&) = delete;

    // ---- the channel boxes ----
    // The four channels, in box order (`LoadActivityChannels`).
    static const std::vector<CategoryItem>& LoadActivityChannels();
    // The channel's name; "" for an unknown number.
    static std::string ChannelName(int channel);
    // The number of a channel's name; -1 when unknown.
    static int ChannelNumber(const std::string& name);
    // The sub-channels of a channel from the platform; "新品" gives the message instead.
    static SubChannelList LoadActivitySubChannels(int channel, std::stop_token stop = {});
    static std::vector<CategoryItem> ParseSubChannels(int channel, std::string_view text);

    // ---- lookups ----
    void Start(ActivityLookupInput input, std::shared_ptr<ActivityRankSink> sink);
    void Stop();
    bool IsRunning() const;
    void Wait();
    ActivityLookupSummary RunActivityLookup(
        const ActivityLookupInput& input, ActivityRankSink& sink, std::stop_token stop = {});

    // ---- one page ----
    // The page's address; "" for an unknown channel or a missing sub-channel.
    static std::string PageUrl(int channel, long long subChannel, int page);
    // Requests and decodes a page; "" on failure.
    static std::string ReadPage(int channel, long long subChannel, int page, std::stop_token stop = {});
    // The same, telling a failure from an empty page: nothing when the answer did not arrive, had an error
    // status or is not JSON.
    static std::optional<std::string> FetchPage(int channel, long long subChannel, int page, std::stop_token stop = {});
    static std::vector<ActivityItem> ParseActivityPage(int channel, std::string_view text);
    // "发布日期": "20YY-MM-DD" from the first six characters of goods_sn for the channels that carry it,
    // else "无" (also for a goods_sn shorter than six characters).
    static std::string PublishDate(int channel, const std::string& goods_sn);

private:
    Job m_job;
};

} // namespace shangque
