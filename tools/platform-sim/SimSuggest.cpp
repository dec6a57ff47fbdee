// The search-box suggestions of the search API host: "/search_suggest?query=WORD&pdduid=0".
//
// The answer is JSON with the query as received, a list of nine suggested words and the server time. The
// words are derived from the query alone, so a run over the simulator always gives the same words: the
// query with nine endings, three of which arrive with percent escapes ("%20加绒", "%E7%BA%A2色", "%41款").
// A query that starts with "坏" gets an error page without any double-quoted text; one that starts with
// "无" gets an empty suggestion list.
#include "PlatformSim.h"
#include "SimRoutes.h"

#include <nlohmann/json.hpp>

#include <array>
#include <string>

namespace shangque {

namespace {

constexpr std::array<const char*, 9> kEndings = {
    "新款",
    "夏季",
    "平底",
    "%20加绒",
    "大码",
    "%E7%BA%A2色",
    "%41款",
    "学生",
    "真皮",
};

constexpr long long kServerTime = 1765000000;

void AnswerSuggestions(const httplib::Request& request, httplib::Response& response)
{
    const std::string query = request.get_param_value("query");
    if (query.rfind("坏", 0) == 0) {
        response.status = 500;
        response.set_content("<html><body>server busy</body></html>", "text/html");
        return;
    }
    nlohmann::ordered_json answer;
    answer["query"] = query;
    answer["suggest"] = nlohmann::ordered_json::array();
    if (query.rfind("无", 0) != 0) {
        for (const char* ending : kEndings)
            answer["suggest"].push_back(query + ending);
    }
    answer["server_time"] = kServerTime;
    response.set_content(answer.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace),
        "application/json;charset=UTF-8");
}

} // namespace

void RegisterSuggestRoutes(PlatformSim& sim)
{
    sim.Get("/search_suggest", AnswerSuggestions);
}

} // namespace shangque
