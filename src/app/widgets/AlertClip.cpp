#include "widgets/AlertClip.h"

#include <QDir>
#include <QSoundEffect>
#include <QTemporaryFile>
#include <QUrl>

namespace shangque {

AlertClip::AlertClip(const QByteArray& wav, const QString& namePrefix, QObject* parent)
    : QObject(parent)
{
    // In the system's temporary folder, readable by this user only; never in the working folder, which may
    // not be writable (and would keep a stray file).
    m_file = new QTemporaryFile(QDir(QDir::tempPath()).filePath(namePrefix + QStringLiteral("-XXXXXX.wav")), this);
    if (m_file->open()) {
        m_file->write(wav);
        m_file->flush();
    }
}

QString AlertClip::ClipFile() const
{
    return m_file && m_file->isOpen() ? m_file->fileName() : QString();
}

void AlertClip::Play()
{
    ++m_plays;
    if (!m_effect) {
        const QString clip = ClipFile();
        if (clip.isEmpty())
            return;
        // While the clip loads, play() is kept pending and the sound starts once it is ready.
        m_effect = new QSoundEffect(this);
        m_effect->setSource(QUrl::fromLocalFile(clip));
    }
    m_effect->play();
}

void AlertClip::PutLittle(QByteArray& out, quint32 value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.append(static_cast<char>((value >> (8 * i)) & 0xFF));
}

QByteArray AlertClip::Wav(const QByteArray& pcm, int rate, int channels)
{
    QByteArray wav("RIFF");
    PutLittle(wav, 36 + pcm.size(), 4);
    wav.append("WAVEfmt ");
    PutLittle(wav, 16, 4);
    PutLittle(wav, 1, 2); // PCM
    PutLittle(wav, channels, 2);
    PutLittle(wav, rate, 4);
    PutLittle(wav, rate * 2 * channels, 4);
    PutLittle(wav, 2 * channels, 2);
    PutLittle(wav, 16, 2);
    wav.append("data");
    PutLittle(wav, pcm.size(), 4);
    wav.append(pcm);
    return wav;
}

} // namespace shangque
