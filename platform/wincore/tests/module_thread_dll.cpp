// A library that starts a module-holding thread and returns at once, as the tray and
// splash exports do; the test unloads it while the thread still waits.
#include <windows.h>

#include "wincore/module_thread.h"

namespace {
// Runs after the client's FreeLibrary: code and data of this library.
DWORD Finish(HANDLE go, HANDLE done) {
    ::WaitForSingleObject(go, 30000);
    static volatile DWORD s_answer = 42;
    ::SetEvent(done);
    return s_answer;
}
}  // namespace

// The thread's handle (the caller's to close), or null.
extern "C" __declspec(dllexport) HANDLE __cdecl StartHeldThread(HANDLE go, HANDLE done) {
    return wincore::StartModuleThread([go, done] { return Finish(go, done); }).release();
}
