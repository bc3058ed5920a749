#include "splash_registry.h"

#include <mutex>

namespace splashpage {
namespace {
// Made when the library loads, with nothing to allocate: no first use can fail.
constinit SplashRegistry g_registry;
}  // namespace

SplashRegistry& SplashRegistry::Instance() { return g_registry; }

std::uint64_t SplashRegistry::BeginStart() {
    std::lock_guard lock(m_lock);
    if (m_state == State::Starting || m_state == State::Showing) return 0;
    // A splash that is closing may still be tearing down; the new one replaces it.
    m_state = State::Starting;
    m_current = ++m_lastId;
    m_hwnd = nullptr;
    m_closeRequested = false;
    return m_current;
}

void SplashRegistry::AbortStart(std::uint64_t id) { ThreadEnded(id); }

bool SplashRegistry::WindowCreated(std::uint64_t id, HWND hwnd) {
    std::lock_guard lock(m_lock);
    if (id != m_current || m_state != State::Starting) return true;
    if (m_closeRequested) {
        // An early CloseDialog: the splash ends before it is shown.
        m_closeRequested = false;
        m_state = State::Closing;
        return false;
    }
    m_hwnd = hwnd;
    m_state = State::Showing;
    return true;
}

void SplashRegistry::WindowGone(std::uint64_t id, HWND hwnd) {
    std::lock_guard lock(m_lock);
    if (id != m_current || m_hwnd != hwnd) return;
    m_hwnd = nullptr;
    m_state = State::Closing;
}

void SplashRegistry::ThreadEnded(std::uint64_t id) {
    std::lock_guard lock(m_lock);
    if (id != m_current) return;
    m_state = State::None;
    m_current = 0;
    m_hwnd = nullptr;
    m_closeRequested = false;
}

LRESULT SplashRegistry::Close() {
    HWND target = nullptr;
    {
        std::lock_guard lock(m_lock);
        if (m_state == State::Starting) {
            m_closeRequested = true;
            return 0;
        }
        if (m_state != State::Showing) return 0;
        m_state = State::Closing;
        target = m_hwnd;
    }
    // Blocks until the splash thread has handled it. Should the window be gone by now,
    // the send fails harmlessly and gives 0.
    return ::SendMessageW(target, WM_CLOSE, 0, 0);
}

}  // namespace splashpage
