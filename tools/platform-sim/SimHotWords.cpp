// The hot words of a category and the shop's three category levels, on the merchant-backend host:
//   GET  /earth/api/mallInfo/catList?{}                        level 1: {"result":[{"id","name"}]}, \u escaped
//   GET  /malls/MALL/commit/categories?level=2&parentId=C      level 2: [{"id","cat_name"}]
//   GET  /malls/MALL/commit/categories?level=3&parentId=C      level 3: [{"cat_id_3":"ID","cat_name"}]
//   POST /saturn/hot/word/searchBy/category                     {"heat","richness","query"} rows
// Categories follow the public category tree of SimCategory (children of C are C*100+1 and C*100+2).
// Hot words: five rows per query, made from the typed word or the deepest chosen category's name; the
// first row has heat 1500 and richness 300, the last richness 0. Days "1" divides the heat by 7. The word
// "封禁词" is refused (success false). Every route wants a logged-in session (SimPlanTables.h).
#include "PlatformSim.h"
#include "SimCategory.h"
#include "SimMerchant.h"
#include "SimPlanTables.h"
#include "SimRoutes.h"

#include <nlohmann/json.hpp>

namespace shangque {

namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kJsonType = "application/json;charset=UTF-8";

long long IdParam(const httplib::Request& request, const char* name)
{
    const std::string text = request.get_param_value(name);
    if (text.empty() || text.size() > 15 || text.find_first_not_of("0123456789") != std::string::npos)
        return -1;
    return std::stoll(text);
}

std::string HotWordAnswer(const std::string& body)
{
    const Json query = Json::parse(body, nullptr, false);
    if (!query.is_object())
        return R"({"success":false,"error_code":1000,"error_msg":"请求参数错误"})";
    auto text = [&](const char* key) {
        return query.contains(key) && query[key].is_string() ? query[key].get<std::string>() : std::string();
    };
    std::string base = text("query");
    if (base == "封禁词")
        return R"({"success":false,"error_code":54001,"error_msg":"该词暂不支持查询"})";
    for (const char* key : { "cat_3_id", "cat_2_id", "cat_1_id" }) {
        if (!base.empty())
            break;
        const std::string id = text(key);
        if (!id.empty() && id.find_first_not_of("0123456789") == std::string::npos && id.size() < 15)
            base = SimCategoryName(std::stoll(id));
    }
    if (base.empty())
        base = "热词";
    const int divisor = text("days") == "1" ? 7 : 1;
    const char* suffixes[] = { "", " 夏季", " 新款", " 大码", " 显瘦" };
    const long long heats[] = { 1500, 1200, 1, 640, 90 };
    const long long richness[] = { 300, 700, 3, 64, 0 };
    Json list = Json::array();
    for (int i = 0; i < 5; ++i) {
        Json row;
        row["heat"] = i == 0 || i == 2 ? heats[i] : heats[i] / divisor;
        row["richness"] = richness[i];
        row["query"] = base + suffixes[i];
        row["rank"] = i + 1;
        list.push_back(row);
    }
    Json answer;
    answer["success"] = true;
    answer["errorCode"] = 1000000;
    answer["result"]["total"] = 5;
    answer["result"]["list"] = list;
    return answer.dump(-1, ' ', false, Json::error_handler_t::replace);
}

} // namespace

void RegisterHotWordRoutes(PlatformSim& sim)
{
    sim.Get("/earth/api/mallInfo/catList", [&sim](const httplib::Request& request, httplib::Response& response) {
        if (!SimMerchantSignedIn(sim, request))
            return response.set_content(SimMerchantExpiredAnswer(), kJsonType);
        Json list = Json::array();
        for (long long id : { 1, 2, 3 })
            list.push_back(Json { { "id", id }, { "name", SimCategoryName(id) } });
        Json answer { { "success", true }, { "errorCode", 1000000 }, { "result", list } };
        // The platform writes every non-ASCII character as a \u escape here.
        response.set_content(answer.dump(-1, ' ', true), kJsonType);
    });
    sim.Get(R"(/malls/(\d+)/commit/categories)", [&sim](const httplib::Request& request, httplib::Response& response) {
        if (!SimMerchantSignedIn(sim, request) || request.matches[1] != SimMerchant::Of(sim).Settings().mall_id)
            return response.set_content(SimMerchantExpiredAnswer(), kJsonType);
        const long long level = IdParam(request, "level");
        const long long parent = IdParam(request, "parentId");
        Json list = Json::array();
        if ((level == 2 || level == 3) && parent > 0) {
            for (long long child : { parent * 100 + 1, parent * 100 + 2 }) {
                if (level == 2)
                    list.push_back(Json { { "id", child }, { "cat_name", SimCategoryName(child) } });
                else
                    list.push_back(Json { { "cat_id_2", std::to_string(parent) }, { "cat_id_3", std::to_string(child) },
                        { "cat_name", SimCategoryName(child) }, { "level", 3 } });
            }
        }
        response.set_content(list.dump(-1, ' ', true), kJsonType);
    });
    sim.Post(
        "/saturn/hot/word/searchBy/category", [&sim](const httplib::Request& request, httplib::Response& response) {
            if (!SimMerchantSignedIn(sim, request))
                return response.set_content(SimMerchantExpiredAnswer(), kJsonType);
            response.set_content(HotWordAnswer(request.body), kJsonType);
        });
}

} // namespace shangque
