/*
 * Builds a small WAV file in memory from a few decaying sine notes, one pattern per kind, and
 * hands it to AlertClip under a name per kind, so no sound file is needed.
 */
#include "monitor/MonitorAlertSound.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace shangque {

namespace {

// Start and length are in seconds from the clip's beginning, frequency in Hz.
struct Note {
    double start; // seconds
    double length;
    double frequency;
};

} // namespace

QByteArray MonitorAlertSound::SynthesizeWav(Kind kind)
{
    const bool group = kind == Kind::GroupOrder;
    const int rate = group ? 44100 : 16000;
    const int channels = group ? 2 : 1;
    const double seconds = group ? 0.56 : 1.5;
    const std::vector<Note> notes = group
        ? std::vector<Note> { { 0.0, 0.18, 1046.5 }, { 0.17, 0.18, 1318.5 }, { 0.34, 0.22, 1568.0 } }
        : std::vector<Note> { { 0.0, 0.3, 660.0 }, { 0.35, 0.3, 880.0 }, { 0.8, 0.3, 660.0 }, { 1.15, 0.3, 880.0 } };
    // GroupOrder gives 44100 × 0.56, about 24700 frames; AfterSales 16000 × 1.5 = 24000.
    const int samples = static_cast<int>(rate * seconds);
    QByteArray pcm;
    pcm.reserve(samples * 2 * channels);
    for (int i = 0; i < samples; ++i) {
        const double t = static_cast<double>(i) / rate;
        double value = 0;
        for (const Note& note : notes) {
            const double local = t - note.start;
            if (local < 0 || local > note.length)
                continue;
            // Each note fades in and out over 10 ms and decays as exp(-3·t), so it starts and ends
            // at zero.
            const double fade = std::min(1.0, std::min(local, note.length - local) / 0.01); // no clicks
            value += std::sin(2 * M_PI * note.frequency * t) * std::exp(-3.0 * local) * fade;
        }
        // Overlapping notes can sum past 1, hence the clamp; 11000 keeps the peak well under the
        // 16-bit limit of 32767.
        const auto sample = static_cast<std::int16_t>(std::clamp(value, -1.0, 1.0) * 11000);
        // The same 16-bit sample goes to every channel, low byte first.
        for (int c = 0; c < channels; ++c)
            PutLittle(pcm, static_cast<std::uint16_t>(sample), 2);
    }
    return Wav(pcm, rate, channels);
}

MonitorAlertSound::MonitorAlertSound(Kind kind, QObject* parent)
    : AlertClip(SynthesizeWav(kind),
          QStringLiteral("shangque-watch-%1").arg(kind == Kind::GroupOrder ? "group" : "refund"), parent)
{
}

} // namespace shangque
