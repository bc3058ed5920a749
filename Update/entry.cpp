// The program's entry point. The updater runs elevated and is often started from a folder
// other users' programs can write (a download folder, a client installed where users can
// write): a DLL planted there under a system DLL's name must never be loaded. So before
// anything else runs (the C run-time's start-up, static constructors, the framework, common
// controls, GDI+), DLL loads by name are restricted to the system folder.
//
// What the loader resolves before this runs is only the regular import table, which holds
// KnownDLLs alone (mapped from the system's own section objects, never searched for);
// every other system DLL is delay-loaded (Update/CMakeLists.txt) and so is loaded by name
// after this, through the restricted search. tests/static checks both.
#include <windows.h>

extern "C" int WinMainCRTStartup(void);  // the MinGW run-time's start-up, ends in wWinMain

namespace {
// LOAD_LIBRARY_SEARCH_SYSTEM32; the Vista-level headers we build against do not define it.
constexpr DWORD kSearchSystem32 = 0x00000800;

void RestrictDllSearchToSystemFolder() {
    // Windows 8 and later, and Windows 7 or Vista with KB2533623: found at run time so the
    // program still starts where it is missing. Loads by name then search the system folder
    // alone (after KnownDLLs and the activation context, which keeps the manifest's version 6
    // common controls); the program's folder and the current folder are never searched, also
    // not for the dependencies of what is loaded.
    using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);
    const HMODULE kernel32 = ::GetModuleHandleW(L"kernel32.dll");
    const auto setDefault = kernel32 ? reinterpret_cast<SetDefaultDllDirectoriesFn>(reinterpret_cast<void*>(
                                           ::GetProcAddress(kernel32, "SetDefaultDllDirectories")))
                                     : nullptr;
    if (setDefault && setDefault(kSearchSystem32)) return;
    // The documented fallback: take the current folder out of the search. It cannot take the
    // program's own folder out, which the standard search order always puts first: on a
    // system without the update, a DLL beside Update.exe is still found first.
    ::SetDllDirectoryW(L"");
}
}  // namespace

// Named by the link (-e); the stack is realigned because nothing of the run-time has run.
extern "C" __attribute__((force_align_arg_pointer)) int UpdateEntry(void) {
    RestrictDllSearchToSystemFolder();
    return WinMainCRTStartup();
}
