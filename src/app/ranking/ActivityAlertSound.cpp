/*
 * Builds the activity tab's alert clip in memory when constructed and hands the WAV bytes to
 * AlertClip.
 */
#include "ranking/ActivityAlertSound.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace shangque {

ActivityAlertSound::ActivityAlertSound(QObject* parent)
    : AlertClip(SynthesizeWav(), QStringLiteral("shangque-alert"), parent)
{
}

QByteArray ActivityAlertSound::SynthesizeWav()
{
    constexpr int kRate = 22050;
    // 22050 / 4 = 5512 samples: the first 2756 at 880 Hz, the rest at 1320 Hz.
    constexpr int kSamples = kRate / 4;
    QByteArray pcm;
    pcm.reserve(kSamples * 2);
    for (int i = 0; i < kSamples; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double frequency = i < kSamples / 2 ? 880.0 : 1320.0; // two short tones, rising
        // The first and last 400 samples (about 18 ms) ramp linearly between silence and full
        // level, so the clip starts and ends without a click.
        const double edge = std::min(1.0, std::min(i, kSamples - i) / 400.0); // soft start and end
        const auto sample = static_cast<std::int16_t>(std::sin(2 * M_PI * frequency * t) * 12000 * edge);
        PutLittle(pcm, static_cast<std::uint16_t>(sample), 2);
    }
    return Wav(pcm, kRate, 1);
}

} // namespace shangque
