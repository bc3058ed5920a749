#pragma once
// The tray icon's flashing: a timer on the thread that asked for it switches the shell's
// image between none and the remembered icon. The period is set through Flash (tray.h).

namespace hostutil::tray {

// Ends the flash timer. On the flashing thread it is killed at once; from any other
// thread it is orphaned and kills itself at its next tick. True when there was one.
bool EndFlashTimer();

}  // namespace hostutil::tray
