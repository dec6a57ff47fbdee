// Demo entry of the platform simulator: serves every host of the platform on 127.0.0.1 until killed.
//   platform-sim [--port N]     (default: a free port chosen by the system)
#include "PlatformSim.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

volatile std::sig_atomic_t g_stop = 0;

void OnSignal(int)
{
    g_stop = 1;
}

} // namespace

int main(int argc, char** argv)
{
    int port = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--port") == 0 && i + 1 < argc) {
            port = std::atoi(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: platform-sim [--port N]\n");
            return 2;
        }
    }
    shangque::PlatformSim sim;
    const bool started = port > 0 ? sim.StartOnPort(port) : sim.Start();
    if (!started) {
        std::fprintf(stderr, "platform-sim: cannot listen on 127.0.0.1%s\n",
            port > 0 ? (":" + std::to_string(port)).c_str() : "");
        return 1;
    }
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    std::printf("platform-sim listening on http://127.0.0.1:%d\n", sim.Port());
    std::fflush(stdout);
    while (!g_stop)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    sim.Stop();
    return 0;
}
