#pragma once
// A lock between the threads of this process that never allocates and cannot fail: a
// slim reader/writer lock taken exclusively, for std::lock_guard and std::unique_lock,
// and a condition variable to wait on it. The C++ run-time's std::mutex and
// std::condition_variable (winpthreads) make their kernel objects on first use or first
// contention: that can fail (and its once-guard then dereferences the null it got), it
// happens at a moment nobody chose, and what it made is never freed when the DLL holding
// it unloads.

#include <chrono>
#include <mutex>

#include <windows.h>

namespace wincore {

class SrwLock {
public:
    constexpr SrwLock() noexcept = default;
    SrwLock(const SrwLock&) = delete;
    SrwLock& operator=(const SrwLock&) = delete;

    void lock() noexcept { ::AcquireSRWLockExclusive(&m_lock); }
    void unlock() noexcept { ::ReleaseSRWLockExclusive(&m_lock); }
    SRWLOCK* native() noexcept { return &m_lock; }

private:
    SRWLOCK m_lock = SRWLOCK_INIT;
};

class SrwCondition {
public:
    constexpr SrwCondition() noexcept = default;
    SrwCondition(const SrwCondition&) = delete;
    SrwCondition& operator=(const SrwCondition&) = delete;

    void notify_one() noexcept { ::WakeConditionVariable(&m_condition); }
    void notify_all() noexcept { ::WakeAllConditionVariable(&m_condition); }

    // Waits with `lock` held by the caller (it is let go while waiting).
    void wait(std::unique_lock<SrwLock>& lock) noexcept {
        ::SleepConditionVariableSRW(&m_condition, lock.mutex()->native(), INFINITE, 0);
    }
    template <typename Predicate>
    void wait(std::unique_lock<SrwLock>& lock, Predicate done) {
        while (!done()) wait(lock);
    }
    // True when woken (or spuriously) before `deadline`, false once it has passed.
    template <typename Clock, typename Duration>
    bool wait_until(std::unique_lock<SrwLock>& lock, const std::chrono::time_point<Clock, Duration>& deadline) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        const DWORD ms = left >= static_cast<long long>(INFINITE - 1) ? INFINITE - 1 : static_cast<DWORD>(left);
        return ::SleepConditionVariableSRW(&m_condition, lock.mutex()->native(), ms, 0) != FALSE;
    }
    template <typename Rep, typename Period, typename Predicate>
    bool wait_for(std::unique_lock<SrwLock>& lock, const std::chrono::duration<Rep, Period>& timeout, Predicate done) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!done()) {
            if (!wait_until(lock, deadline) && std::chrono::steady_clock::now() >= deadline) return done();
        }
        return true;
    }

private:
    CONDITION_VARIABLE m_condition = CONDITION_VARIABLE_INIT;
};

}  // namespace wincore
