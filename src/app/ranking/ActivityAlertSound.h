#pragma once
// The alert sound of the activity rank tab: a short two-tone WAV clip that the program synthesises itself at
// start (no sound file is carried), written to a private file in the system's temporary folder and played without waiting through
// QSoundEffect. Every Play() is counted, so tests can see that a sound was asked for even where no audio
// device exists.
//
//   auto* sound = new ActivityAlertSound(this);
//   sound->Play();
#include <QByteArray>
#include <QObject>

class QSoundEffect;
class QTemporaryFile;

namespace shangque {

class ActivityAlertSound : public QObject {
    Q_OBJECT
public:
    explicit ActivityAlertSound(QObject* parent = nullptr);

    void Play();
    int PlayCount() const { return m_plays; }
    // The temporary file that holds the clip ("" when it could not be written).
    QString ClipFile() const;

    // The clip: 16-bit mono PCM at 22050 Hz, about a quarter of a second.
    static QByteArray SynthesizeWav();

private:
    QTemporaryFile* m_file = nullptr;
    QSoundEffect* m_effect = nullptr;
    int m_plays = 0;
};

} // namespace shangque
