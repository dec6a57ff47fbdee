#pragma once
// Pages shared by the benchmarks: a keyword search page shaped like the platform's, with all the members a
// result carries (429 KB for 499 items; the simulator's pages are leaner).
#include <string>

namespace shangque::bench {

inline const char* const kNames[] = { "夏季新款女鞋平底单鞋百搭软底豆豆鞋", "纯棉短袖T恤男士宽松半袖上衣潮流",
    "加厚保温杯316不锈钢大容量便携水杯", "儿童书包小学生一二三年级减负护脊", "手机壳适用iPhone15透明防摔硅胶软壳" };

// The first n characters of UTF-8 text (a short name is never cut inside a character).
inline std::string FirstCharacters(const std::string& text, int n)
{
    std::size_t end = 0;
    while (end < text.size() && n > 0) {
        ++end;
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
            ++end;
        --n;
    }
    return text.substr(0, end);
}

// A search page shaped like the platform's: 499 items with the fields a result carries.
inline std::string SearchPage()
{
    std::string page = R"({"server_time":1500000000,"flip":"20;0;0;0;499","items":[)";
    for (int i = 0; i < 499; ++i) {
        const std::string id = std::to_string(100000000 + i * 7919);
        const std::string name = std::string(kNames[i % 5]) + " " + std::to_string(i);
        if (i > 0)
            page += ',';
        page += R"({"goods_id":)" + id + R"(,"goods_name":")" + name + R"(","short_name":")"
            + FirstCharacters(kNames[i % 5], 8)
            + R"(","thumb_url":"https://img.example.com/mms-material-img/2017-07-14/)" + id
            + R"(.jpeg","hd_thumb_url":"https://img.example.com/mms-material-img/2017-07-14/)" + id
            + R"(-hd.jpeg","image_url":"https://img.example.com/garner-api/)" + id + R"(.jpg","price":)"
            + std::to_string(990 + i) + R"(,"normal_price":)" + std::to_string(1990 + i) + R"(,"market_price":)"
            + std::to_string(2990 + i) + R"(,"sales":)" + std::to_string(i * 13) + R"(,"sales_tip":"已拼)"
            + std::to_string(i * 13) + R"(件","cnt":)" + std::to_string(i * 13) + R"(,"mall_id":)"
            + std::to_string(5000 + i) + R"(,"mall_name":"某某旗舰店)" + std::to_string(i)
            + R"(","tag_list":[{"text":"退货包运费","type":1},{"text":"极速退款","type":2}],"icon_list":[],)"
            + R"("prop_tag_list":[{"text":"好评率99%","tag_type":3}],"link_url":"goods.html?goods_id=)" + id
            + R"(&refer_page_name=search_result&refer_page_id=10015_1500000000_abcdef","ad":)"
            + (i % 10 == 0 ? R"({"ad_id":)" + id + R"(,"mall_id":12345,"creative_id":0,"tag":"广告"})"
                           : std::string("null"))
            + R"(,"is_app":0,"event_type":1,"group":{"customer_num":2,"price":)" + std::to_string(990 + i) + "}}";
    }
    page += R"(],"total":499,"has_more":true})";
    return page;
}

} // namespace shangque::bench
