/* The tray icon: started, its events copied on the tray thread and handed to the UI
 * thread, a tooltip, flashing on a timer of the UI thread, and the end before unloading. */
#include <windows.h>

#include <stdio.h>
#include <string.h>

#include "hostutil.h"

#define WM_TRAY_EVENT (WM_APP + 2)

static DWORD g_uiThread;

/* Runs on the tray thread: the text is the library's, valid only during the call. */
static void __cdecl OnTrayEvent(int32_t code, const char* text) {
    size_t length = strlen(text);
    char* copy = (char*)HeapAlloc(GetProcessHeap(), 0, length + 1);
    if (!copy) return;
    memcpy(copy, text, length + 1);
    if (!PostThreadMessageW(g_uiThread, WM_TRAY_EVENT, (WPARAM)code, (LPARAM)copy)) HeapFree(GetProcessHeap(), 0, copy);
}

/* Dispatches the UI thread's messages for `ms`, or until the tray event `until` came;
 * returns whether it came. */
static BOOL Pump(int32_t until, DWORD ms) {
    ULONGLONG deadline = GetTickCount64() + ms;
    BOOL seen = FALSE;
    MSG msg;
    while (!seen && GetTickCount64() < deadline) {
        MsgWaitForMultipleObjects(0, NULL, FALSE, (DWORD)(deadline - GetTickCount64()), QS_ALLINPUT);
        while (PeekMessageW(&msg, NULL, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_TRAY_EVENT) {
                printf("  tray event %d %s\n", (int)msg.wParam, (const char*)msg.lParam);
                seen = seen || (int32_t)msg.wParam == until;
                HeapFree(GetProcessHeap(), 0, (void*)msg.lParam);
            } else {
                DispatchMessageW(&msg); /* the flash timer's ticks */
            }
        }
    }
    return seen;
}

int main(void) {
    MSG msg;
    BOOL ready;
    int32_t timer;
    PeekMessageW(&msg, NULL, 0, 0, PM_NOREMOVE); /* this thread's queue, before any event */
    g_uiThread = GetCurrentThreadId();
    if (core_initTray(0, OnTrayEvent) != 0) return 1;
    ready = Pump(200, 60000); /* 200: the icon exists; clicks arrive as 513, 514, ... */
    core_SetTrayIconTip(L"Torvia: 3 new messages");
    timer = core_flicker(300);
    Pump(-1, 1200);
    core_flicker(0); /* from the same thread: stops at once and restores the image */
    core_uninitTray();
    printf("tray: ready=%d flashing timer=%d\n", ready, timer != 0);
    return ready && timer ? 0 : 1;
}
