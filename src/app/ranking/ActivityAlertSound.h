#pragma once
// The alert sound of the activity rank tab: a short two-tone clip that the program synthesises itself (no
// sound file is carried), played through AlertClip.
//
//   auto* sound = new ActivityAlertSound(this);
//   sound->Play();
#include "widgets/AlertClip.h"

namespace shangque {

class ActivityAlertSound : public AlertClip {
    Q_OBJECT
public:
    explicit ActivityAlertSound(QObject* parent = nullptr);

    // The clip: 16-bit mono PCM at 22050 Hz, about a quarter of a second.
    static QByteArray SynthesizeWav();
};

} // namespace shangque
