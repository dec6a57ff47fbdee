#pragma once
// Runs shangque-cli as a child process with the public API and mobile web hosts on the test program's
// shared simulator and a fresh data folder per test (the category, activity and competitor command tests).
#include "CliSimTest.h"

#include <string>
#include <vector>

namespace shangque::test {

class RankCliTest : public CliSimTest {
protected:
    std::vector<std::string> SimHostKeys() const override { return { "public_api", "mobile_web" }; }

    static std::vector<std::string> Lines(const std::string& text)
    {
        std::vector<std::string> lines;
        std::size_t pos = 0;
        while (pos < text.size()) {
            std::size_t end = text.find('\n', pos);
            if (end == std::string::npos)
                end = text.size();
            lines.push_back(text.substr(pos, end - pos));
            pos = end + 1;
        }
        return lines;
    }
};

} // namespace shangque::test
