#pragma once
// Ends a command's watch loop on SIGINT or SIGTERM: while a StopSignals lives, those signals no longer end
// the program but set its stop token, so the loop's waits and the request in flight end at once and the
// command can write back its cookies and return 0. The previous handlers come back when it is destroyed.
//
//   StopSignals signals;
//   while (RunOnePass(signals.token()) && Delay(interval, signals.token())) { }
#include <stop_token>
#include <thread>

namespace shangque {

class StopSignals {
public:
    StopSignals();
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    std::stop_token token() const { return m_source.get_token(); }

private:
    std::stop_source m_source;
    std::jthread m_watch; // turns the handler's flag into a stop request (a handler may do no more)
};

} // namespace shangque
