// A library that starts a module-holding thread and returns at once, as the tray and
// splash exports do; the test unloads it while the thread still waits. It also takes a
// reference on itself, or pins itself, as the flash timer and the engine bridge do.
#include <windows.h>

#include "wincore/module_ref.h"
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

// A reference on this library, handed to the caller to give back with FreeLibrary.
extern "C" __declspec(dllexport) HMODULE __cdecl TakeModuleReference() {
    return wincore::ReferenceThisModule().release();
}

extern "C" __declspec(dllexport) BOOL __cdecl PinModule() { return wincore::PinThisModule() ? TRUE : FALSE; }
