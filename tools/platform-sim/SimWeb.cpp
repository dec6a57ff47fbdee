// Endpoints for the request routine and the start page:
//   /__echo...          any method: the request as JSON {"method","path","target","headers":{name:[values]},"body"}
//   /__redirect?to=P    302 to P (default /__echo), with a Set-Cookie "hop=1"
//   /__cookies?set=C    one Set-Cookie line per "set" parameter; the body is the Cookie header received
//   /__status?code=N    answers with status N and a short body
//   /公告/公告.txt       the maker's announcement, GBK text
//   /shque/shque.html   the maker's statistics page (a tiny HTML page)
#include "PlatformSim.h"
#include "SimRoutes.h"

#include "util/GbkCodec.h"

#include <nlohmann/json.hpp>

namespace shangque {

namespace {

constexpr const char* kAnnouncement = "欢迎使用商鹊拼多多商家工具箱！\r\n"
                                      "当前连接的是本地模拟平台，所有数据均为演示数据。\r\n"
                                      "如有问题请联系客服。";

void Echo(const httplib::Request& request, httplib::Response& response)
{
    nlohmann::ordered_json headers = nlohmann::ordered_json::object();
    for (const auto& [name, value] : request.headers) {
        if (name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT")
            continue;
        headers[name].push_back(value);
    }
    nlohmann::ordered_json echo = {
        { "method", request.method },
        { "path", request.path },
        { "target", request.target },
        { "headers", headers },
        { "body", request.body },
    };
    response.set_content(
        echo.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace), "application/json;charset=UTF-8");
}

} // namespace

void RegisterWebRoutes(PlatformSim& sim)
{
    sim.Any("/__echo.*", Echo);
    sim.Any("/__redirect", [](const httplib::Request& request, httplib::Response& response) {
        const std::string to = request.has_param("to") ? request.get_param_value("to") : "/__echo";
        response.status = 302;
        response.set_header("Location", to);
        response.set_header("Set-Cookie", "hop=1; path=/");
        response.set_content("moved", "text/plain");
    });
    sim.Any("/__cookies", [](const httplib::Request& request, httplib::Response& response) {
        const size_t count = request.get_param_value_count("set");
        for (size_t i = 0; i < count; ++i)
            response.headers.emplace("Set-Cookie", request.get_param_value("set", i));
        response.set_content(request.get_header_value("Cookie"), "text/plain");
    });
    sim.Any("/__status", [](const httplib::Request& request, httplib::Response& response) {
        const int code = std::atoi(request.get_param_value("code").c_str());
        response.status = code >= 100 && code <= 599 ? code : 200;
        response.set_content("status " + std::to_string(response.status), "text/plain");
    });
    sim.Get("/公告/公告\\.txt", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(Utf8ToGbk(kAnnouncement), "text/plain");
    });
    sim.Get("/shque/shque\\.html", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body></body></html>",
            "text/html;charset=UTF-8");
    });
}

} // namespace shangque
