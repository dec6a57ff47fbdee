/*
 * Simulates the category pages and the goods pictures. AnswerTopCategories lists three level-1
 * categories plus one non-category operation. AnswerGroups returns a category's child categories
 * and a slice of its goods, with ids from SimCategoryGoodsAt, which places fixed targets at set
 * positions per level. SimPngPicture draws a striped PNG coloured by a hash of the goods id and
 * assembles it by hand from a zlib stream of stored blocks and checksummed chunks. The image route
 * serves it, so every picture address from SimPictureAddress resolves within the simulator.
 */
#include "SimCategory.h"

#include "PlatformSim.h"
#include "SimRoutes.h"
#include "SimText.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <map>

namespace shangque {

namespace {

// Xor-then-multiply over each byte, wrapping at 32 bits; the same seed gives the same colour and
// numbers.
std::uint32_t Hash(const std::string& text)
{
    std::uint32_t hash = 2166136261u;
    for (unsigned char c : text)
        hash = (hash ^ c) * 16777619u;
    return hash;
}

// Bitwise CRC-32, as each PNG chunk requires over its type and data.
std::uint32_t Crc32(const std::string& bytes)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char c : bytes) {
        crc ^= c;
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void PutBig32(std::string& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out += static_cast<char>((value >> shift) & 0xFF);
}

// Chunk layout: big-endian data length, then type and data, then the CRC of type plus data. The
// length excludes the type.
void PutChunk(std::string& out, const char* type, const std::string& data)
{
    PutBig32(out, static_cast<std::uint32_t>(data.size()));
    const std::string body = std::string(type) + data;
    out += body;
    PutBig32(out, Crc32(body));
}

const std::map<long long, std::string>& KnownNames()
{
    static const std::map<long long, std::string> names = { { 1, "女装" }, { 2, "男装" }, { 3, "鞋包" },
        { 101, "连衣裙" }, { 102, "T恤" }, { 201, "衬衫" }, { 202, "夹克" }, { 301, "女鞋" }, { 302, "男鞋" },
        { 10101, "长裙" }, { 10102, "短裙" }, { 10201, "短袖" }, { 30101, "单鞋" } };
    return names;
}

void AnswerTopCategories(const httplib::Request&, httplib::Response& response)
{
    std::string body = R"({"server_time":1765000000,"list":[)";
    for (long long id : { 1, 2, 3 }) {
        // Names go out Unicode-escaped, and the priority equals the id.
        body += R"({"opt_id":)" + std::to_string(id) + R"(,"opt_name":")" + SimUnicodeEscaped(SimCategoryName(id))
            + R"(","opt_desc":")" + SimUnicodeEscaped(SimCategoryName(id) + "一级") + R"(","priority":)" + std::to_string(id)
            + "},";
    }
    // an operation that is no level-1 category: the finder leaves it out
    body += R"({"opt_id":99,"opt_name":")" + SimUnicodeEscaped("限时秒杀") + R"(","opt_desc":")" + SimUnicodeEscaped("活动")
        + R"(","priority":9}]})";
    response.set_content(body, "application/json;charset=UTF-8");
}

void AppendItem(std::string& out, const std::string& host, int level, long long category, int position)
{
    const std::string id = SimCategoryGoodsAt(level, category, position);
    // Hashing the id alone gives one goods the same sales (0..8999) and price (990..2989) wherever
    // it is listed.
    const std::uint32_t hash = Hash(id);
    std::string name = SimCategoryName(category) + " 宝贝" + std::to_string(position);
    // Every seventh position gets " 2件/套" once the escaped slash is decoded.
    if (position % 7 == 0)
        name += " 2件\\/套";
    if (id == sim_category::kTargetId || id == sim_category::kSecondId)
        name = "类目目标 " + id + " 夏季\\/新款";
    out += R"({"goods_id":)" + id + R"(,"goods_name":")" + name + R"(","thumb_url":")" + SimPictureAddress(host, id)
        + R"(","cnt":)" + std::to_string(hash % 9000) + R"(,"group":{"price":)" + std::to_string(990 + hash % 2000)
        + R"(,"customer_num":2},)";
    // Positions 3, 23, 43 and so on carry an ad object, so the level-2 target at 43 has one as
    // well.
    if (position % 20 == 3)
        out += R"("ad":{"goods_id":)" + id + R"(,"ad_id":)" + std::to_string(position) + "},";
    out += R"("url":"goods.html?goods_id=)" + id + R"("})";
}

void AnswerGroups(const httplib::Request& request, httplib::Response& response)
{
    // The route pattern already limits the id to 15 digits, which fits a long long.
    const long long category = std::stoll(request.matches[1].str().substr(0, 15));
    const int level = std::atoi(request.get_param_value("opt_type").c_str());
    const int size = std::max(0, std::min(500, std::atoi(request.get_param_value("size").c_str())));
    const int offset = std::max(0, std::atoi(request.get_param_value("offset").c_str()));
    const std::string hostHeader = request.get_header_value("Host");
    const std::string host = hostHeader.empty() ? "127.0.0.1" : hostHeader;

    std::string body = R"({"opt_infos":[)";
    // Only levels 1 and 2 have children. For example, category 1 gets 101 and 102, and 101 gets
    // 10101 and 10102, each one level deeper. Level 3 and unknown levels return an empty
    // opt_infos.
    if (level == 1 || level == 2) {
        for (int k = 1; k <= 2; ++k) {
            const long long child = category * 100 + k;
            body += std::string(k > 1 ? "," : "") + R"({"id":)" + std::to_string(child) + R"(,"priority":)"
                + std::to_string(k) + R"(,"opt_name":")" + SimCategoryName(child) + R"(","opt_type":)"
                + std::to_string(level + 1) + "}";
        }
    }
    body += R"(],"goods_list":[)";
    // Positions run from offset + 1 and stop at kListingDepth, so a slice can come back shorter
    // than size.
    for (int position = offset + 1; position <= offset + size && position <= sim_category::kListingDepth; ++position) {
        if (position > offset + 1)
            body += ",";
        AppendItem(body, host, level, category, position);
    }
    // flip is always offset + size as a string, even past the listing's end.
    body += R"(],"flip":")" + std::to_string(offset + size) + R"("})";
    response.set_content(body, "application/json;charset=UTF-8");
}

} // namespace

std::string SimCategoryName(long long category)
{
    const auto& names = KnownNames();
    const auto found = names.find(category);
    return found != names.end() ? found->second : "分类" + std::to_string(category);
}

// Level 1 places the target at 150 and the second id at 7; level 2 places the target at 43; level
// 3 places the second id at 2505.
std::string SimCategoryGoodsAt(int level, long long category, int position)
{
    if ((level == 1 && position == 150) || (level == 2 && position == 43))
        return sim_category::kTargetId;
    if ((level == 1 && position == 7) || (level == 3 && position == 2505))
        return sim_category::kSecondId;
    // For example, category 101 at position 5 gives 6000000000 + 1010000 + 5 = 6001010005.
    return std::to_string(6000000000LL + (category % 100000) * 10000 + position);
}

std::string SimPictureAddress(const std::string& host, const std::string& goods_id)
{
    // Slashes are escaped because the result is pasted into raw JSON string literals.
    return "http:\\/\\/" + host + "\\/img\\/pic\\/" + goods_id + ".png";
}

std::string SimPngPicture(const std::string& seed, int size)
{
    const std::uint32_t hash = Hash(seed);
    // Each colour channel falls within 60..219, so the stripe colours stay away from black and
    // white.
    const unsigned char r = 60 + hash % 160, g = 60 + (hash >> 8) % 160, b = 60 + (hash >> 16) % 160;
    std::string raw;
    for (int y = 0; y < size; ++y) {
        raw += '\0'; // filter: none
        for (int x = 0; x < size; ++x) {
            // Stripes six pixels wide run diagonally and alternate the hashed colour with a paler
            // one, 255 − c/3.
            const bool stripe = ((x + y) / 6) % 2 == 0;
            raw += static_cast<char>(stripe ? r : 255 - r / 3);
            raw += static_cast<char>(stripe ? g : 255 - g / 3);
            raw += static_cast<char>(stripe ? b : 255 - b / 3);
        }
    }
    // zlib stream of stored deflate blocks
    std::string zlib = "\x78\x01";
    // Adler-32 of the uncompressed rows, which goes big-endian at the end of the zlib stream.
    std::uint32_t a = 1, s = 0;
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        s = (s + a) % 65521;
    }
    // A stored block holds at most 65535 bytes. The pos == 0 term still emits one empty final
    // block when size is 0. For example, size 200 gives 200 × 601 = 120200 bytes, written as
    // blocks of 65535 and 54665.
    for (std::size_t pos = 0; pos < raw.size() || pos == 0; pos += 65535) {
        const std::size_t length = std::min<std::size_t>(65535, raw.size() - pos);
        const bool last = pos + length >= raw.size();
        // The first byte marks the final block. LEN follows little-endian, then its ones'
        // complement NLEN, then the bytes as they are.
        zlib += static_cast<char>(last ? 1 : 0);
        zlib += static_cast<char>(length & 0xFF);
        zlib += static_cast<char>(length >> 8);
        zlib += static_cast<char>(~length & 0xFF);
        zlib += static_cast<char>((~length >> 8) & 0xFF);
        zlib += raw.substr(pos, length);
        if (last)
            break;
    }
    PutBig32(zlib, (s << 16) | a);

    std::string header;
    // Width and height are both size, so the picture is square.
    PutBig32(header, static_cast<std::uint32_t>(size));
    PutBig32(header, static_cast<std::uint32_t>(size));
    header += std::string("\x08\x02\x00\x00\x00", 5); // 8 bits, RGB, deflate, no filter set, no interlace
    std::string png = "\x89PNG\r\n\x1a\n";
    PutChunk(png, "IHDR", header);
    PutChunk(png, "IDAT", zlib);
    PutChunk(png, "IEND", {});
    return png;
}

void RegisterCategoryRoutes(PlatformSim& sim)
{
    sim.Get("/operations", AnswerTopCategories);
    sim.Get(R"(/operation/(\d{1,15})/groups)", AnswerGroups);
    sim.Get(R"(/img/pic/(\d{1,18})\.png)", [](const httplib::Request& request, httplib::Response& response) {
        // The captured id is the seed, so one goods id always gets the same picture.
        response.set_content(SimPngPicture(request.matches[1]), "image/png");
    });
}

} // namespace shangque
