/* A client of hostutil.dll that knows only hostutil.h and an import library. */
#include "hostutil.h"

#include <stdio.h>
#include <string.h>

/* Any export's address as one type: void (*)(void) is the function type GCC and clang
 * take as matching every other (no -Wcast-function-type), where a data pointer would not
 * do in C (-Wpedantic). */
typedef void (*AnyExport)(void);

int main(void) {
    const AnyExport bound[] = {(AnyExport)&getWindowInfo,
                               (AnyExport)&getProcessInfo,
                               (AnyExport)&killProcess,
                               (AnyExport)&killProcessById,
                               (AnyExport)&openProcess,
                               (AnyExport)&waitProcess,
                               (AnyExport)&GetMacAddress,
                               (AnyExport)&addDllDirectory,
                               (AnyExport)&createSharedMemory,
                               (AnyExport)&openSharedMemory,
                               (AnyExport)&writeSharedMemory,
                               (AnyExport)&readSharedMemory,
                               (AnyExport)&closeSharedMemory,
                               (AnyExport)&core_initTray,
                               (AnyExport)&core_uninitTray,
                               (AnyExport)&core_SetTrayIconFromFile,
                               (AnyExport)&core_SetTrayIconFromBase64,
                               (AnyExport)&core_SetTrayIconTip,
                               (AnyExport)&core_ShowIcon,
                               (AnyExport)&core_HideIcon,
                               (AnyExport)&core_flicker,
                               (AnyExport)&pipclient,
                               (AnyExport)&initOverlay,
                               (AnyExport)&presentOverlay,
                               (AnyExport)&uninitOverlay};
    /* A name no process carries: the list is the empty JSON list. */
    const char* none = getProcessInfo(L"no-such-program-in-this-kit-test.exe");
    const int32_t untrayed = core_uninitTray();
    /* Read-only texts are taken as they are (a C++ compiler refuses a literal for a
     * wchar_t* parameter); a program that does not exist starts nothing. */
    const int32_t unstarted = openProcess(L"C:\\no-such-folder\\no-such-program.exe", L"no-such-program.exe --x", NULL);
    const int ok = sizeof bound / sizeof bound[0] == 25 && strcmp(none, "[]") == 0 && untrayed == 0 && unstarted == -1;
    printf(
        "hostutil kit client: %d exports bound, getProcessInfo(missing)=%s core_uninitTray()=%d "
        "openProcess(missing)=%d\n",
        (int)(sizeof bound / sizeof bound[0]), none, (int)untrayed, (int)unstarted);
    return ok ? 0 : 1;
}
