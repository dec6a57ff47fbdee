#pragma once
// A short alert sound the program synthesised itself, kept in a private file in the system's temporary folder
// (removed with the clip) and played without waiting. The audio device is opened at the first Play(), not
// when the clip is made: pages hold their clips from the start and most sessions never sound one, and
// opening the sound system costs the start of the program tens of milliseconds. Every Play() is counted, so
// tests can see that a sound was asked for even where no audio device exists.
//
//   auto* clip = new AlertClip(wavBytes, QStringLiteral("shangque-alert"), this);
//   clip->Play();
#include <QByteArray>
#include <QObject>
#include <QString>

class QSoundEffect;
class QTemporaryFile;

namespace shangque {

class AlertClip : public QObject {
    Q_OBJECT
public:
    // `namePrefix` starts the temporary file's name; the file is written at once.
    AlertClip(const QByteArray& wav, const QString& namePrefix, QObject* parent = nullptr);

    void Play();
    int PlayCount() const { return m_plays; }
    // The temporary file that holds the clip ("" when it could not be written).
    QString ClipFile() const;
    // Whether the sound system has been opened (at the first Play()).
    bool Opened() const { return m_effect != nullptr; }

    // A 16-bit PCM WAV file around `pcm` (little-endian samples, interleaved channels).
    static QByteArray Wav(const QByteArray& pcm, int rate, int channels);
    static void PutLittle(QByteArray& out, quint32 value, int bytes);

private:
    QTemporaryFile* m_file = nullptr;
    QSoundEffect* m_effect = nullptr;
    int m_plays = 0;
};

} // namespace shangque
