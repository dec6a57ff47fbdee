#include "ranking/ActivityAlertSound.h"

#include <QDir>
#include <QSoundEffect>
#include <QTemporaryFile>
#include <QUrl>

#include <cmath>
#include <cstdint>

namespace shangque {

namespace {

void PutLittle(QByteArray& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.append(static_cast<char>((value >> (8 * i)) & 0xFF));
}

} // namespace

QByteArray ActivityAlertSound::SynthesizeWav()
{
    constexpr int kRate = 22050;
    constexpr int kSamples = kRate / 4;
    QByteArray pcm;
    pcm.reserve(kSamples * 2);
    for (int i = 0; i < kSamples; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double frequency = i < kSamples / 2 ? 880.0 : 1320.0; // two short tones, rising
        const double edge = std::min(1.0, std::min(i, kSamples - i) / 400.0); // soft start and end
        const auto sample = static_cast<std::int16_t>(std::sin(2 * M_PI * frequency * t) * 12000 * edge);
        PutLittle(pcm, static_cast<std::uint16_t>(sample), 2);
    }
    QByteArray wav("RIFF");
    PutLittle(wav, 36 + pcm.size(), 4);
    wav.append("WAVEfmt ");
    PutLittle(wav, 16, 4);
    PutLittle(wav, 1, 2); // PCM
    PutLittle(wav, 1, 2); // mono
    PutLittle(wav, kRate, 4);
    PutLittle(wav, kRate * 2, 4);
    PutLittle(wav, 2, 2);
    PutLittle(wav, 16, 2);
    wav.append("data");
    PutLittle(wav, pcm.size(), 4);
    wav.append(pcm);
    return wav;
}

ActivityAlertSound::ActivityAlertSound(QObject* parent)
    : QObject(parent)
{
    // In the system's temporary folder, readable by this user only; never in the working folder, which
    // may not be writable (and would keep a stray file).
    m_file = new QTemporaryFile(QDir(QDir::tempPath()).filePath(QStringLiteral("shangque-alert-XXXXXX.wav")), this);
    if (m_file->open()) {
        m_file->write(SynthesizeWav());
        m_file->flush();
        m_effect = new QSoundEffect(this);
        m_effect->setSource(QUrl::fromLocalFile(m_file->fileName()));
    }
}

QString ActivityAlertSound::ClipFile() const
{
    return m_file && m_file->isOpen() ? m_file->fileName() : QString();
}

void ActivityAlertSound::Play()
{
    ++m_plays;
    if (m_effect)
        m_effect->play();
}

} // namespace shangque
