/* Loading a kit DLL at run time: LoadLibraryW with the full path of the DLL beside the
 * program, GetProcAddress cast to the header's PFN_ typedefs, FreeLibrary at the end.
 * Shown with camfeed.dll; every kit DLL is loaded the same way.
 * GetProcAddress returns FARPROC, a function type unlike any export's: the cast goes
 * through void (*)(void), which GCC and clang take as matching every function type, so it
 * is clean under -Wall -Wextra -Wpedantic (a direct cast warns: -Wcast-function-type). */
#include <windows.h>

#include <stdio.h>
#include <string.h>

#include "camfeed.h"

typedef void (*AnyFunction)(void);

/* name's full path in this program's folder: a bare name would also be searched for in
 * the current folder and on PATH. False when it does not fit. */
static BOOL BesideProgram(const wchar_t* name, wchar_t* path, DWORD size) {
    DWORD n = GetModuleFileNameW(NULL, path, size);
    size_t length = 0;
    if (n == 0 || n >= size) return FALSE;
    while (n > 0 && path[n - 1] != L'\\') --n;
    while (name[length]) ++length;
    if (n + length + 1 > size) return FALSE;
    memcpy(path + n, name, (length + 1) * sizeof(wchar_t));
    return TRUE;
}

int main(void) {
    wchar_t path[MAX_PATH];
    HMODULE module;
    PFN_IpcOpen ipcOpen;
    PFN_SetWritable setWritable;
    PFN_GetWritable getWritable;
    PFN_IpcClose ipcClose;
    int opened, writable;

    if (!BesideProgram(L"camfeed.dll", path, MAX_PATH)) return 1;
    module = LoadLibraryW(path);
    if (!module) {
        printf("LoadLibraryW failed: %lu\n", GetLastError());
        return 1;
    }
    ipcOpen = (PFN_IpcOpen)(AnyFunction)GetProcAddress(module, "IpcOpen");
    setWritable = (PFN_SetWritable)(AnyFunction)GetProcAddress(module, "SetWritable");
    getWritable = (PFN_GetWritable)(AnyFunction)GetProcAddress(module, "GetWritable");
    ipcClose = (PFN_IpcClose)(AnyFunction)GetProcAddress(module, "IpcClose");
    if (!ipcOpen || !setWritable || !getWritable || !ipcClose) {
        printf("an export is missing: wrong DLL or width\n");
        FreeLibrary(module);
        return 1;
    }
    opened = ipcOpen();
    setWritable(1);
    writable = getWritable();
    setWritable(0);
    ipcClose(); /* camfeed starts no thread: nothing of it runs after FreeLibrary */
    FreeLibrary(module);
    printf("load_at_run_time: camfeed.dll loaded, IpcOpen=%d GetWritable=%d, unloaded\n", opened, writable);
    return opened == 1 && writable ? 0 : 1;
}
