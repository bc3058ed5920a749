#pragma once
// A lock between the threads of this process that never allocates and cannot fail: a
// slim reader/writer lock taken exclusively, for std::lock_guard. The C++ run-time's
// std::mutex (winpthreads) makes its lock on first use: that allocation can fail (and
// its once-guard then dereferences the null it got), and what it made is never freed
// when the DLL holding it unloads.

#include <windows.h>

namespace wincore {

class SrwLock {
public:
    constexpr SrwLock() noexcept = default;
    SrwLock(const SrwLock&) = delete;
    SrwLock& operator=(const SrwLock&) = delete;

    void lock() noexcept { ::AcquireSRWLockExclusive(&m_lock); }
    void unlock() noexcept { ::ReleaseSRWLockExclusive(&m_lock); }

private:
    SRWLOCK m_lock = SRWLOCK_INIT;
};

}  // namespace wincore
