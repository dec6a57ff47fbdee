#pragma once
// The alert sounds of the watchers, synthesised at start (no sound file is carried), written to a temporary
// WAV file and played through QSoundEffect without waiting for the end:
//   GroupOrder  a bright three-note chime, 16-bit stereo at 44100 Hz, a little over half a second
//   AfterSales  a lower double ring, 16-bit mono at 16000 Hz, about one and a half seconds
// Every Play() is counted, so tests can see that a sound was asked for even where no audio device exists.
//
//   auto* sound = new MonitorAlertSound(MonitorAlertSound::Kind::GroupOrder, this);
//   sound->Play();
#include <QByteArray>
#include <QObject>

class QSoundEffect;
class QTemporaryFile;

namespace shangque {

class MonitorAlertSound : public QObject {
    Q_OBJECT
public:
    enum class Kind { GroupOrder, AfterSales };

    explicit MonitorAlertSound(Kind kind, QObject* parent = nullptr);

    void Play();
    int PlayCount() const { return m_plays; }

    static QByteArray SynthesizeWav(Kind kind);

private:
    QTemporaryFile* m_file = nullptr;
    QSoundEffect* m_effect = nullptr;
    int m_plays = 0;
};

} // namespace shangque
