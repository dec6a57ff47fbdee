#pragma once
// The program's look: Qt's Fusion style (narrower tabs) with a light palette in the platform's orange-red accent,
// and a Chinese-capable default font when one is installed.
class QApplication;

namespace shangque {

void ApplyAppLook(QApplication& app);

} // namespace shangque
