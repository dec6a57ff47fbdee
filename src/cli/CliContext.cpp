#include "CliContext.h"

#include <fstream>
#include <iostream>
#include <sstream>

namespace shangque {

int CliContext::RunFailed(const std::vector<std::string>& messages, const std::string& detail) const
{
    for (const std::string& message : messages)
        Message(message);
    if (!detail.empty())
        Message(detail);
    return 1;
}

void CliContext::Message(const std::string& text) const
{
    std::string line = text;
    for (char& c : line) {
        if (c == '\r' || c == '\n')
            c = ' ';
    }
    m_err << line << '\n';
    m_err.flush();
}

int CliContext::UsageError(const std::string& text) const
{
    std::string who = "shangque-cli";
    if (!m_options.command.empty())
        who += " " + m_options.command;
    Message(who + ": " + text);
    Message("Try 'shangque-cli " + (m_options.command.empty() ? std::string() : m_options.command + " ") +
            "--help'.");
    return 2;
}

bool CliContext::LoadCookies(std::string& cookies) const
{
    if (m_options.cookies_file.empty()) {
        Message("this command needs the cookie text of a logged-in shop: give --cookies-file FILE");
        return false;
    }
    std::ifstream file(m_options.cookies_file, std::ios::binary);
    if (!file) {
        Message("cannot read the cookies file " + m_options.cookies_file);
        return false;
    }
    std::ostringstream text;
    text << file.rdbuf();
    cookies = text.str();
    while (!cookies.empty() && (cookies.back() == '\n' || cookies.back() == '\r'))
        cookies.pop_back();
    return true;
}

} // namespace shangque
