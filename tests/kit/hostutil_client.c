/* A client of hostutil.dll that knows only hostutil.h and an import library. */
#include "hostutil.h"

#include <stdio.h>
#include <string.h>

int main(void) {
    const void* bound[] = {(const void*)&getWindowInfo,
                           (const void*)&getProcessInfo,
                           (const void*)&killProcess,
                           (const void*)&killProcessById,
                           (const void*)&openProcess,
                           (const void*)&waitProcess,
                           (const void*)&GetMacAddress,
                           (const void*)&addDllDirectory,
                           (const void*)&createSharedMemory,
                           (const void*)&openSharedMemory,
                           (const void*)&writeSharedMemory,
                           (const void*)&readSharedMemory,
                           (const void*)&closeSharedMemory,
                           (const void*)&core_initTray,
                           (const void*)&core_uninitTray,
                           (const void*)&core_SetTrayIconFromFile,
                           (const void*)&core_SetTrayIconFromBase64,
                           (const void*)&core_SetTrayIconTip,
                           (const void*)&core_ShowIcon,
                           (const void*)&core_HideIcon,
                           (const void*)&core_flicker,
                           (const void*)&pipclient,
                           (const void*)&initOverlay,
                           (const void*)&presentOverlay,
                           (const void*)&uninitOverlay};
    /* A name no process carries: the list is the empty JSON list. */
    const char* none = getProcessInfo(L"no-such-program-in-this-kit-test.exe");
    const int32_t untrayed = core_uninitTray();
    printf("hostutil kit client: %d exports bound, getProcessInfo(missing)=%s core_uninitTray()=%d\n",
           (int)(sizeof bound / sizeof bound[0]), none, (int)untrayed);
    return (sizeof bound / sizeof bound[0] == 25 && strcmp(none, "[]") == 0 && untrayed == 0) ? 0 : 1;
}
