#pragma once
// Which splash CloseDialog acts on, shared between the client's threads and the splash
// threads. Everything here happens under one lock; CloseDialog never holds it while it
// waits for the splash window, and never touches a dialog object, only its window.
//
// A splash goes Starting (ShowDialog) -> Showing (its window exists) -> Closing (WM_CLOSE
// sent, or the window went away) -> gone (its thread ended). Decisions:
//  - a ShowDialog while a splash is starting or showing is refused (returns 0): the second
//    splash could never be closed, since CloseDialog acts on the registered one only;
//  - a CloseDialog while the splash is still starting is remembered, and the splash ends
//    as soon as its window exists, before it is ever shown (never an unpainted window);
//  - a start that failed (no thread) leaves the registry as it was before ShowDialog.

#include <cstdint>

#include <windows.h>

#include "wincore/srw_lock.h"

namespace splashpage {

class SplashRegistry {
public:
    static SplashRegistry& Instance();

    // ShowDialog: a new splash id, or 0 when one is starting or showing.
    std::uint64_t BeginStart();
    // The splash thread could not be created.
    void AbortStart(std::uint64_t id);

    // The window of splash `id` exists and is about to be shown: registers it and returns
    // true, or returns false when CloseDialog came first (the splash then ends unshown).
    bool WindowCreated(std::uint64_t id, HWND hwnd);
    // The window of splash `id` is being destroyed.
    void WindowGone(std::uint64_t id, HWND hwnd);
    // The splash thread ends.
    void ThreadEnded(std::uint64_t id);

    // CloseDialog: sends WM_CLOSE to the registered window and waits until it has been
    // handled; returns the send's result, or 0 when there is nothing to close.
    LRESULT Close();

private:
    enum class State { None, Starting, Showing, Closing };
    wincore::SrwLock m_lock;
    State m_state = State::None;
    std::uint64_t m_current = 0;
    std::uint64_t m_lastId = 0;
    HWND m_hwnd = nullptr;
    bool m_closeRequested = false;
};

}  // namespace splashpage
