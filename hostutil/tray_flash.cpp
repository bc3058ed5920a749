// The tray icon's flash timer.

#include "tray_flash.h"

#include <atomic>

#include <windows.h>

#include "tray.h"
#include "tray_shell.h"
#include "wincore/export_guard.h"
#include "wincore/module_ref.h"
#include "wincore/unique_resource.h"

namespace hostutil::tray {

namespace {

// The flash timer runs on the thread that called core_flicker, and its procedure is our
// code: while a flash timer exists it holds a reference on the library (the pin), so a
// client that unloads us while flashing never has a tick run unloaded code. Only that
// thread can kill the timer; when another thread stops the flashing (core_uninitTray),
// the flash timer is set to 0 and the orphaned timer kills itself at its next tick. It
// cannot give the pin back from inside its own procedure, so after that the library
// stays loaded until the process ends.
std::atomic<UINT_PTR> g_flash_timer{0};
std::atomic<DWORD> g_flash_thread{0};
std::atomic<HMODULE> g_flash_pin{nullptr};
std::atomic<bool> g_flash_orphaned{false};
// True when the last tick put the image in. Every stop resets it, on whichever thread, so
// the first tick of the next flashing shows the image.
std::atomic<bool> g_flash_phase{false};

// Called from an export only: the caller's own reference keeps the library loaded past
// this FreeLibrary.
void ReleaseFlashPin() {
    if (g_flash_orphaned.load()) return;  // an orphaned timer may still tick
    if (HMODULE pin = g_flash_pin.exchange(nullptr)) ::FreeLibrary(pin);
}

}  // namespace

bool EndFlashTimer() {
    const UINT_PTR timer = g_flash_timer.exchange(0);
    if (!timer) return false;
    g_flash_phase.store(false);
    if (g_flash_thread.load() == ::GetCurrentThreadId()) {
        ::KillTimer(nullptr, timer);
        ReleaseFlashPin();
    } else {
        g_flash_orphaned.store(true);
    }
    return true;
}

namespace {

BOOL StopFlashing() {
    if (!EndFlashTimer()) return 0;
    return ChangeImage(RememberedIcon().get());
}

void CALLBACK FlashTick(HWND, UINT, UINT_PTR timer, DWORD) {
    if (timer != g_flash_timer.load()) {  // orphaned by a stop on another thread
        ::KillTimer(nullptr, timer);
        return;
    }
    // Called by the system's dispatch: nothing may be thrown into it.
    wincore::GuardedCall([] {
        const bool shown = g_flash_phase.load();
        g_flash_phase.store(!shown);
        ChangeImage(shown ? nullptr : RememberedIcon().get());
    });
}

}  // namespace

std::int32_t Flash(std::int32_t period_ms) {
    if (period_ms == 0) return StopFlashing();
    StopFlashing();
    // Pinned before the timer exists, so no tick can come while we are unpinned.
    if (!g_flash_pin.load()) {
        wincore::UniqueHModule pin = wincore::ReferenceThisModule();
        if (!pin) return 0;
        if (HMODULE already = g_flash_pin.exchange(pin.release())) ::FreeLibrary(already);
    }
    g_flash_thread.store(::GetCurrentThreadId());
    const UINT_PTR timer = ::SetTimer(nullptr, 1, static_cast<UINT>(period_ms), FlashTick);
    g_flash_timer.store(timer);
    if (!timer) ReleaseFlashPin();
    return static_cast<std::int32_t>(timer);
}

}  // namespace hostutil::tray
