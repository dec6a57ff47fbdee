#pragma once
// Reading a cookie out of a simulated request, for the routes that check a merchant session.
#include <httplib.h>

#include <string>

namespace shangque {

// The value of cookie `name` in a Cookie header ("" when it is not there).
inline std::string SimCookieValue(const std::string& header, const std::string& name)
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

inline std::string SimCookieValue(const httplib::Request& request, const std::string& name)
{
    return SimCookieValue(request.get_header_value("Cookie"), name);
}

} // namespace shangque
