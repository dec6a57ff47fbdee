/*
 * Splits a command's arguments into named option values and positional arguments. Each occurrence
 * of an option is appended under its name, with flags stored as empty strings. Value, Values and
 * Has read that map afterwards, and ToInt converts option text to an int.
 */
#include "CliArgs.h"

#include <algorithm>
#include <charconv>

namespace shangque {

bool CliArgs::Parse(const std::vector<std::string>& args, const std::vector<std::string>& valued,
                    const std::vector<std::string>& flags, std::string& error)
{
    // Parse can run again on the same object; earlier results are dropped.
    m_values.clear();
    m_positional.clear();
    auto contains = [](const std::vector<std::string>& list, const std::string& name) {
        return std::find(list.begin(), list.end(), name) != list.end();
    };
    bool options_done = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A lone "-", any text not starting with '-', and everything after "--" are positional.
        if (options_done || arg.size() < 2 || arg[0] != '-') {
            m_positional.push_back(arg);
            continue;
        }
        if (arg == "--") {
            options_done = true;
            continue;
        }
        std::string name = arg;
        std::string value;
        bool has_inline = false;
        // The split is at the first '=', so "--x=a=b" gives the value "a=b".
        if (auto eq = arg.find('='); eq != std::string::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
            has_inline = true;
        }
        if (contains(flags, name)) {
            if (has_inline) {
                error = "option " + name + " takes no value";
                return false;
            }
            // A flag is recorded with an empty value so that Has() finds it; each repeat adds
            // another entry.
            m_values[name].push_back("");
        } else if (contains(valued, name)) {
            if (!has_inline) {
                if (i + 1 >= args.size()) {
                    error = "option " + name + " needs a value";
                    return false;
                }
                // The next argument is taken as the value even when it starts with '-', as in
                // "--goods-id -5".
                value = args[++i];
            }
            m_values[name].push_back(value);
        } else {
            error = "unknown option '" + name + "'";
            return false;
        }
    }
    return true;
}

std::string CliArgs::Value(const std::string& name, const std::string& fallback) const
{
    auto it = m_values.find(name);
    // The last occurrence wins: "--pages 3 --pages 5" gives "5".
    return it == m_values.end() || it->second.empty() ? fallback : it->second.back();
}

std::vector<std::string> CliArgs::Values(const std::string& name) const
{
    auto it = m_values.find(name);
    return it == m_values.end() ? std::vector<std::string>{} : it->second;
}

bool CliArgs::ToInt(const std::string& text, int& value)
{
    if (text.empty())
        return false;
    const char* begin = text.data();
    // from_chars accepts a leading '-' but not '+', so '+' is skipped by hand; "+-5" is refused so
    // that two signs cannot pass.
    if (*begin == '+') {
        ++begin;
        if (begin != text.data() + text.size() && *begin == '-')
            return false;
    }
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(begin, end, value);
    // Overflow sets an error code, trailing text as in "12a" stops ptr short of end, and a lone
    // "+" leaves begin equal to end.
    return ec == std::errc() && ptr == end && begin != end;
}

} // namespace shangque
