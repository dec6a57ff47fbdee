#pragma once
// Runs shangque-cli as a child process with the public API host on a simulator shared by the test program
// and a fresh data folder per test (the category and activity command tests).
#include "PlatformSim.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace shangque::test {

struct RankCliRun {
    int code = -1;
    std::string out;
    std::string err;
};

class RankCliTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_sim = new PlatformSim();
        // the simulator also plays a proxy: requests for this made-up shop host arrive as absolute URIs
        s_sim->Any("http://shop\\.invalid/.*", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("via proxy", "text/plain");
        });
        ASSERT_TRUE(s_sim->Start());
    }
    static void TearDownTestSuite()
    {
        delete s_sim;
        s_sim = nullptr;
    }

    RankCliRun Run(const std::vector<std::string>& args, const std::string& input = "")
    {
        std::string command = std::string("'") + SHANGQUE_CLI_PATH + "' --data-dir '" + dir.str() + "'";
        for (const char* key : { "public_api", "mobile_web" })
            command += std::string(" --host ") + key + "=" + s_sim->BaseUrl();
        for (const std::string& arg : args)
            command += " '" + arg + "'";
        WriteFileBytes(dir / "in.txt", input);
        command += " <'" + (dir / "in.txt").string() + "' >'" + (dir / "out.txt").string() + "' 2>'"
            + (dir / "err.txt").string() + "'";
        RankCliRun run;
        const int status = std::system(command.c_str());
        run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.out = ReadFileBytes(dir / "out.txt");
        run.err = ReadFileBytes(dir / "err.txt");
        return run;
    }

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

    static inline PlatformSim* s_sim = nullptr;
    TempDir dir;
};

} // namespace shangque::test
