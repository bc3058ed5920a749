// The client's side of the splash's first-frame benchmark: loads splashpage.dll by file
// name as the client does, takes the performance counter, calls ShowDialog, and closes the
// splash once the harness's event is set; then prints where its span began.
//   splash_start_client <name of the close event>
// Built a second time with the window probe (splash_start_client_probed): the splash's
// thread is then made suspended and named to the probe before it runs.

#include <cstdio>

#include <windows.h>

#include "benchsupport/clock.h"
#include "testsupport/library.h"
#include "wincore/unique_resource.h"
#ifdef SPLASH_START_PROBED
#include "benchsupport/window_probe.h"
#include "testsupport/import_patch.h"

namespace {
testsupport::ImportPatch* g_createThread = nullptr;

HANDLE WINAPI CreateProbedThread(LPSECURITY_ATTRIBUTES sa, SIZE_T stack, LPTHREAD_START_ROUTINE start, LPVOID param,
                                 DWORD flags, LPDWORD id) {
    DWORD thread_id = 0;
    HANDLE thread = g_createThread->original<decltype(&::CreateThread)>()(sa, stack, start, param,
                                                                          flags | CREATE_SUSPENDED, &thread_id);
    if (id) *id = thread_id;
    if (!thread) return thread;
    benchsupport::ProbeThread(thread_id);
    if (!(flags & CREATE_SUSPENDED)) ::ResumeThread(thread);
    return thread;
}
}  // namespace
#endif

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) return 2;
    const wincore::UniqueHandle close(::OpenEventW(SYNCHRONIZE, FALSE, argv[1]));
    testsupport::Library lib(L"splashpage.dll");
    auto ShowDialog = lib.Get<uintptr_t (*)()>("ShowDialog");
    auto CloseDialog = lib.Get<intptr_t (*)()>("CloseDialog");
#ifdef SPLASH_START_PROBED
    testsupport::ImportPatch patch(lib.handle(), "kernel32.dll", "CreateThread",
                                   reinterpret_cast<const void*>(&CreateProbedThread));
    g_createThread = &patch;
    if (!patch.ok()) return 1;
#endif

    const std::int64_t start = benchsupport::Ticks();
    const wincore::UniqueHandle thread(reinterpret_cast<HANDLE>(ShowDialog()));
    if (!thread || !close) return 1;
    ::WaitForSingleObject(close.get(), 60000);
    CloseDialog();
    ::WaitForSingleObject(thread.get(), 10000);
    std::printf("start %lld\n", static_cast<long long>(start));
    return 0;
}
