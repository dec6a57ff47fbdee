#pragma once
// Readers of the platform answers that the group-order watcher works from: a goods item's open group
// orders, the buyer's open orders in the merchant backend, the shop's name and the goods page's main
// picture. Pure functions over text, so they can be tested and fuzzed without a network.
//
//   GroupOrderAnswer answer = ReadGroupOrders(UnescapeUnicode(body));
//   for (const GroupOrderRecord& record : answer.records) ...
#include <string>
#include <string_view>
#include <vector>

namespace shangque {

// One open group order as the goods item's group-order answer lists it.
struct GroupOrderRecord {
    std::string group_order_id;
    std::string goods_id;
    std::string city_name; // read, not shown
    std::string nickname;
    std::string avatar; // read, not shown
    long long expire_time = 0; // Unix seconds
    std::string uid;
};

struct GroupOrderAnswer {
    bool understood = false; // ReadGroupOrderAnswer: a JSON object whose "local_group" list was read whole
    long long total = 0; // the answer's "total"; 0 when absent or unreadable
    std::vector<GroupOrderRecord> records;
};

// Reads an answer that has already been passed through UnescapeUnicode (records and total only).
GroupOrderAnswer ReadGroupOrders(std::string_view text);
// Reads the answer as it came (decoded text, escapes still in it). It is understood when it is a JSON
// object holding the array "local_group" and every element of that array was read as a record; anything
// else (a verification page, an error object, a record that does not read) is a failure, never "no group
// orders", and carries no records.
GroupOrderAnswer ReadGroupOrderAnswer(std::string_view text);

// The buyer's open order in the logged-in shop: spec and order number are carried apart.
struct BuyerOrder {
    enum class Status {
        Found, // the answer says success (its spec and order number may be empty when the buyer has none)
        NotLoggedIn, // the answer does not contain "true"
        Failed, // no answer arrived
    };
    Status status = Status::Failed;
    std::string spec;
    std::string order_sn;
};

inline constexpr const char* kBuyerNotLoggedInText = "请登录拼多多";
inline constexpr const char* kBuyerFailedText = "查询失败";

// Reads the buyer's open-orders answer: Found, NotLoggedIn (the answer lacks "true"), or Failed when it is
// not a JSON object or the platform asks for verification.
BuyerOrder ReadBuyerOrder(std::string_view text);

// The shop name of a shop info answer ("" when none); \u escapes are resolved.
std::string ReadShopName(std::string_view text);

// The first picture address of a goods page ("" when none), with "\/" resolved.
std::string ReadMainPictureUrl(std::string_view text);

// "剩余时间(小时)": the hours from `now` to `expire` (Unix seconds) with one decimal, rounded half away
// from zero, in the shortest form ("1.5", "2", "-0.5"); a value that rounds to zero is "0".
std::string HoursLeftText(long long expire, long long now);

} // namespace shangque
