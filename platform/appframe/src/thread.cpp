#include "appframe/thread.h"

#include <process.h>

namespace appframe {
namespace {
struct Start {
    ThreadProc proc;
    LPVOID param;
};

unsigned __stdcall ThreadEntry(void* p) {
    Start start = *static_cast<Start*>(p);
    delete static_cast<Start*>(p);
    return start.proc(start.param);
}
}  // namespace

std::unique_ptr<WorkerThread> BeginThread(ThreadProc proc, LPVOID param, int priority, UINT stackSize, DWORD flags) {
    auto* start = new Start{proc, param};
    unsigned id = 0;
    // Created suspended so the priority is in place before the first instruction runs.
    const uintptr_t h = ::_beginthreadex(nullptr, stackSize, &ThreadEntry, start, CREATE_SUSPENDED, &id);
    if (h == 0) {
        delete start;
        return nullptr;
    }
    auto thread = std::make_unique<WorkerThread>(reinterpret_cast<HANDLE>(h), id);
    ::SetThreadPriority(thread->Handle(), priority);
    if (!(flags & CREATE_SUSPENDED)) thread->Resume();
    return thread;
}

}  // namespace appframe
