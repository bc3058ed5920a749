// splashpage's C exports: argument passing only.

#include "splashpage.h"

#include "splash_registry.h"
#include "splash_thread.h"
#include "wincore/export_guard.h"

extern "C" {

uintptr_t __cdecl ShowDialog(void) {
    // The guard gets 0, which callers already read as no splash started.
    return wincore::GuardedCall(static_cast<uintptr_t>(0), [] { return splashpage::StartSplashThread(); });
}

intptr_t __cdecl CloseDialog(void) {
    // OnInitDialog and OnDestroy tell this registry when the window comes and goes, so the caller
    // needs no window handle.
    return wincore::GuardedCall(static_cast<intptr_t>(0),
                                [] { return static_cast<intptr_t>(splashpage::SplashRegistry::Instance().Close()); });
}

}  // extern "C"
