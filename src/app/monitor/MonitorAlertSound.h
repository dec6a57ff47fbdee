#pragma once
// The alert sounds of the watchers, synthesised by the program (no sound file is carried) and played through
// AlertClip:
//   GroupOrder  a bright three-note chime, 16-bit stereo at 44100 Hz, a little over half a second
//   AfterSales  a lower double ring, 16-bit mono at 16000 Hz, about one and a half seconds
//
//   auto* sound = new MonitorAlertSound(MonitorAlertSound::Kind::GroupOrder, this);
//   sound->Play();
#include "widgets/AlertClip.h"

namespace shangque {

class MonitorAlertSound : public AlertClip {
    Q_OBJECT
public:
    enum class Kind { GroupOrder, AfterSales };

    explicit MonitorAlertSound(Kind kind, QObject* parent = nullptr);

    static QByteArray SynthesizeWav(Kind kind);
};

} // namespace shangque
