#pragma once
// Ends a command's watch loop on SIGINT or SIGTERM: while a StopSignals lives, those signals no longer end
// the program but set its stop token, so the loop's waits and the request in flight end at once and the
// command can write back its cookies and return 0. A second signal sets the second token, which ends what
// the command still waits for after its loop (the delivery of its alerts) at once. The previous handlers
// come back when it is destroyed.
//
//   StopSignals signals;
//   while (RunOnePass(signals.token()) && Delay(interval, signals.token())) { }
//   notify.Finish(ctx, code);   // waits for delivery until StopSignals::Second() (the second signal)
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
    // Set by the second SIGINT/SIGTERM while a StopSignals lives (the latest one's, process-wide, so that
    // a wait at the end of a command hears it wherever it is).
    static std::stop_token Second();

private:
    std::stop_source m_source;
    std::jthread m_watch; // turns the handler's flag into a stop request (a handler may do no more)
};

} // namespace shangque
