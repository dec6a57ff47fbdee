#pragma once
// A small reader for a command's own arguments: named options (with or without a value, "--opt VALUE"
// or "--opt=VALUE", repeatable) and the positional arguments, in order. "--" ends the options.
// Usage:
//   CliArgs a;
//   if (!a.Parse(args, {"--pages", "--goods-id"}, {"--paid"}, error)) return ctx.UsageError(error);
//   int pages = 0; if (!CliArgs::ToInt(a.Value("--pages", "6"), pages)) return ctx.UsageError(...);
#include <map>
#include <string>
#include <vector>

namespace shangque {

class CliArgs {
public:
    bool Parse(const std::vector<std::string>& args, const std::vector<std::string>& valued,
               const std::vector<std::string>& flags, std::string& error);

    bool Has(const std::string& name) const { return m_values.count(name) != 0; }
    // The last value given for the option, or `fallback`.
    std::string Value(const std::string& name, const std::string& fallback = {}) const;
    // All values given for a repeatable option, in order.
    std::vector<std::string> Values(const std::string& name) const;
    const std::vector<std::string>& positional() const { return m_positional; }

    // Whole decimal integer (optional sign), no spaces, within int range.
    static bool ToInt(const std::string& text, int& value);

private:
    std::map<std::string, std::vector<std::string>> m_values;
    std::vector<std::string> m_positional;
};

} // namespace shangque
