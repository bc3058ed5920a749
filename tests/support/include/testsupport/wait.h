#pragma once
// Waiting for a condition with a deadline, never for a fixed time: a loaded machine makes
// every fixed sleep a guess. Polls `done` until it holds or `timeout_ms` passes.

#include <chrono>
#include <functional>

#include <windows.h>

namespace testsupport {

// Runs every message waiting in this thread's queue (paints, timers, posted messages).
inline void PumpMessages() {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

// True once `done()` holds; false when the deadline passed first. Sleeps between polls
// without pumping: for conditions another thread or process makes true.
inline bool WaitUntil(const std::function<bool()>& done, unsigned timeout_ms = 10000, unsigned poll_ms = 5) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return done();
        ::Sleep(poll_ms);
    }
}

// As WaitUntil, but runs this thread's messages while it waits: for conditions that this
// thread's windows make true. Pumps once more after success so the paint that follows
// the change has happened.
inline bool PumpUntil(const std::function<bool()>& done, unsigned timeout_ms = 10000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        PumpMessages();
        if (done()) {
            PumpMessages();
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) return false;
        // Wake for new messages at once, otherwise poll the condition again soon.
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
}

}  // namespace testsupport
