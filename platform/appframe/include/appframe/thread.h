#pragma once
// Worker threads started through the C run-time (so the CRT's per-thread state is
// set up and torn down correctly). The object owns the thread's handle; destroying it
// closes the handle and does not wait for or stop the thread.

#include <memory>

#include <windows.h>

#include "wincore/unique_resource.h"

namespace appframe {

using ThreadProc = UINT (*)(LPVOID param);

class WorkerThread {
public:
    WorkerThread(HANDLE handle, UINT id) noexcept : m_hThread(handle), m_nThreadID(id) {}
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    HANDLE Handle() const noexcept { return m_hThread.get(); }
    UINT Id() const noexcept { return m_nThreadID; }
    DWORD Resume() const noexcept { return ::ResumeThread(m_hThread.get()); }
    // Waits for the thread; true when it ended within the time.
    bool Join(DWORD timeoutMs = INFINITE) const noexcept {
        return ::WaitForSingleObject(m_hThread.get(), timeoutMs) == WAIT_OBJECT_0;
    }

private:
    wincore::UniqueHandle m_hThread;
    UINT m_nThreadID;
};

// Starts `proc(param)` on a new thread with the given priority and stack size
// (0 = the program's default); flags may hold CREATE_SUSPENDED. nullptr on failure.
std::unique_ptr<WorkerThread> BeginThread(ThreadProc proc, LPVOID param, int priority = THREAD_PRIORITY_NORMAL,
                                          UINT stackSize = 0, DWORD flags = 0);

}  // namespace appframe
