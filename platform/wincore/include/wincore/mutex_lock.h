#pragma once
// Holding a named (cross-process) mutex for one scope.

#include <windows.h>

namespace wincore {

class MutexLock {
public:
    // Waits for the mutex; a null mutex means "no lock" and is held trivially.
    // An abandoned mutex (its last owner died holding it) is still ours afterwards.
    explicit MutexLock(HANDLE mutex, DWORD timeout_ms = INFINITE) noexcept : m_mutex(mutex) {
        if (!m_mutex) return;
        const DWORD r = ::WaitForSingleObject(m_mutex, timeout_ms);
        m_owned = (r == WAIT_OBJECT_0 || r == WAIT_ABANDONED);
    }
    ~MutexLock() {
        if (m_owned) ::ReleaseMutex(m_mutex);
    }
    MutexLock(const MutexLock&) = delete;
    MutexLock& operator=(const MutexLock&) = delete;

    // True when the mutex is held, or when there is none to hold.
    [[nodiscard]] bool acquired() const noexcept { return !m_mutex || m_owned; }
    [[nodiscard]] bool owns() const noexcept { return m_owned; }

private:
    HANDLE m_mutex;
    bool m_owned = false;
};

}  // namespace wincore
