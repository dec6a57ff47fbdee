#include "SimGoods.h"

#include "PlatformSim.h"
#include "SimMerchant.h"
#include "SimRoutes.h"

#include <nlohmann/json.hpp>

#include <string>

namespace shangque {

namespace {

using Json = nlohmann::ordered_json;

std::string Dump(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

// The address of the simulator as the client reached it.
std::string BaseOf(const httplib::Request& request)
{
    const std::string host = request.get_header_value("Host");
    return "http://" + (host.empty() ? std::string("127.0.0.1") : host);
}

bool IsDigits(const std::string& text)
{
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

std::string CookieValue(const std::string& header, const std::string& name)
{
    std::size_t pos = 0;
    while (pos < header.size()) {
        std::size_t end = header.find(';', pos);
        if (end == std::string::npos)
            end = header.size();
        std::string item = header.substr(pos, end - pos);
        item.erase(0, item.find_first_not_of(' '));
        if (item.rfind(name + "=", 0) == 0)
            return item.substr(name.size() + 1);
        pos = end + 1;
    }
    return {};
}

void AnswerSummary(const httplib::Request& request, httplib::Response& response)
{
    const SimGoodsItem item = SimGoodsItemOf(request.matches[1]);
    const std::string picture = BaseOf(request) + "/img/goods/" + item.goods_id + ".jpg";
    Json answer;
    answer["goods_id"] = std::stoll(item.goods_id);
    answer["goods_sn"] = "1" + item.goods_id;
    answer["goods_name"] = item.name;
    answer["thumb_url"] = picture;
    answer["hd_thumb_url"] = picture;
    answer["sales"] = item.sales;
    answer["min_group_price"] = item.min_group_price;
    answer["max_group_price"] = item.min_group_price + 200;
    answer["min_normal_price"] = item.min_group_price + 300;
    answer["mall_id"] = 1000000 + std::stoll(item.goods_id) % 9000;
    answer["is_onsale"] = 1;
    answer["server_time"] = 1765000000;
    response.set_content(Dump(answer), "application/json;charset=UTF-8");
}

void AnswerGoodsPage(const httplib::Request& request, httplib::Response& response)
{
    const std::string id = request.get_param_value("goods_id");
    if (!IsDigits(id)) {
        response.status = 404;
        response.set_content("<html><body>not found</body></html>", "text/html");
        return;
    }
    const SimGoodsItem item = SimGoodsItemOf(id);
    Json goods;
    goods["goodsID"] = std::stoll(id);
    goods["goodsName"] = item.name;
    goods["minGroupPrice"] = item.min_group_price;
    goods["sideSalesTip"] = "已拼" + std::to_string(item.sales) + "件";
    goods["hdThumbUrl"] = BaseOf(request) + "/img/goods/" + id + ".jpg";
    goods["topGallery"] = Json::array({ BaseOf(request) + "/img/goods/" + id + ".jpg", BaseOf(request) + "/img/pic/" + id + ".png" });
    response.set_content("<!DOCTYPE html><html><head><title>" + item.name +
                             "</title></head><body><div id=\"main\"></div><script>window.rawData={\"store\":"
                             "{\"initDataObj\":{\"goods\":" + Dump(goods) + "}}};</script></body></html>",
                         "text/html;charset=UTF-8");
}

void AnswerPicture(const httplib::Request& request, httplib::Response& response)
{
    const std::string id = request.matches[1];
    response.set_content(SimMerchant::CaptchaPicture(id.substr(id.size() > 4 ? id.size() - 4 : 0)), "image/bmp");
}

void AnswerTitleWords(PlatformSim& sim, const httplib::Request& request, httplib::Response& response)
{
    const std::string session = CookieValue(request.get_header_value("Cookie"), SimMerchant::kSessionCookie);
    if (!SimMerchant::Of(sim).KnowsSession(session)) {
        response.set_content(Dump(Json{{"success", false}, {"errorCode", 40001}, {"errorMsg", "会话已过期"}}),
                             "application/json;charset=UTF-8");
        return;
    }
    const Json body = Json::parse(request.body, nullptr, false);
    Json keywords = Json::array();
    if (body.is_object() && body.contains("goodsList") && body["goodsList"].is_array()) {
        for (const Json& goods : body["goodsList"]) {
            const std::string name = goods.value("goodsName", std::string());
            std::size_t pos = 0;
            int rank = 0;
            while (pos < name.size()) {
                std::size_t end = name.find(' ', pos);
                if (end == std::string::npos)
                    end = name.size();
                if (end > pos) {
                    ++rank;
                    keywords.push_back(Json{{"word", name.substr(pos, end - pos)},
                                            {"heat", 1000 - rank * 37},
                                            {"score", 4 - rank % 3}});
                }
                pos = end + 1;
            }
        }
    }
    Json answer{{"success", true}, {"errorCode", 1000000}, {"result", Json::array()}};
    answer["result"].push_back(Json{{"keywords", keywords}});
    response.set_content(Dump(answer), "application/json;charset=UTF-8");
}

} // namespace

SimGoodsItem SimGoodsItemOf(const std::string& goods_id)
{
    SimGoodsItem item;
    item.goods_id = goods_id;
    if (goods_id == sim_goods::kTargetId) {
        item.name = "夏季新款 女鞋 平底 单鞋 女鞋";
        item.sales = 1234;
        item.min_group_price = 1290;
    } else if (goods_id == sim_goods::kRepeatWordsId) {
        item.name = "a b a";
        item.sales = 10;
        item.min_group_price = 1500;
    } else {
        const unsigned long long number = IsDigits(goods_id) ? std::stoull(goods_id.substr(0, 18)) : 0;
        item.name = "款式" + std::to_string(number % 100000) + " 新款热卖";
        item.sales = static_cast<long long>(number % 5000);
        item.min_group_price = 990 + static_cast<long long>(number % 1000);
    }
    return item;
}

void RegisterGoodsRoutes(PlatformSim& sim)
{
    sim.Get(R"(/v3/goods/(\d{1,18}))", AnswerSummary);
    sim.Get("/goods.html", AnswerGoodsPage);
    sim.Get(R"(/img/goods/(\d{1,18})\.jpg)", AnswerPicture);
    sim.Post("/venus/api/query/keywords",
             [&sim](const httplib::Request& request, httplib::Response& response) {
                 AnswerTitleWords(sim, request, response);
             });
}

} // namespace shangque
