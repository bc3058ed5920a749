/* The start-up splash: shown while the client starts, closed when its main window is
 * ready, its thread awaited and its handle closed. */
#include <windows.h>

#include <stdio.h>

#include "splashpage.h"

static BOOL CALLBACK FindVisible(HWND window, LPARAM found) {
    if (!IsWindowVisible(window)) return TRUE;
    *(HWND*)found = window;
    return FALSE;
}

int main(void) {
    HANDLE thread = (HANDLE)ShowDialog();
    HWND splash = NULL;
    ULONGLONG deadline = GetTickCount64() + 60000;
    DWORD ended;
    if (!thread) {
        printf("splash_shown: no splash started\n");
        return 1;
    }
    /* The client's own start-up work runs here; this sample only waits until the splash
     * is on screen (ShowDialog returns before its window exists). */
    while (!splash && GetTickCount64() < deadline) {
        EnumThreadWindows(GetThreadId(thread), FindVisible, (LPARAM)&splash);
        if (!splash) Sleep(50);
    }
    CloseDialog();
    ended = WaitForSingleObject(thread, 60000); /* the splash thread ends by itself */
    CloseHandle(thread);
    printf("splash_shown: shown=%d closed=%d\n", splash != NULL, ended == WAIT_OBJECT_0);
    return splash && ended == WAIT_OBJECT_0 ? 0 : 1;
}
