/* A voice session through rtcbridge.dll: the credential, ZegoInit, a room joined, the
 * engine's events copied on its thread and handed to the UI thread, and the end of the
 * session as the unloading rules ask. The credential (docs/credential.md) comes from the
 * environment variable TORVIA_CREDENTIAL here; a real client carries it in its settings. */
#include <windows.h>

#include <stdio.h>
#include <string.h>

#include "rtcbridge.h"

#define WM_ENGINE_EVENT (WM_APP + 1)

static DWORD g_uiThread;

/* One event, copied: the bridge's texts are valid only until the callback returns. */
typedef struct EngineEvent {
    char name[64];
    char payload[1]; /* the payload follows, NUL-terminated */
} EngineEvent;

/* Runs on the engine's message thread: copy, hand over, return at once. */
static void __cdecl OnEngineEvent(const char* eventName, int32_t reserved, const char* payload) {
    size_t length = strlen(payload);
    EngineEvent* event = (EngineEvent*)HeapAlloc(GetProcessHeap(), 0, sizeof(EngineEvent) + length);
    (void)reserved;
    if (!event) return;
    lstrcpynA(event->name, eventName, sizeof event->name);
    memcpy(event->payload, payload, length + 1);
    /* The UI thread frees it; if it cannot be posted, nobody else will. */
    if (!PostThreadMessageW(g_uiThread, WM_ENGINE_EVENT, 0, (LPARAM)event)) HeapFree(GetProcessHeap(), 0, event);
}

/* What stays registered once the session is over: events the engine had posted before
 * ZegoUnInit may still arrive, and the library stays loaded with the engine's pointers. */
static void __cdecl IgnoreEvent(const char* eventName, int32_t reserved, const char* payload) {
    (void)eventName;
    (void)reserved;
    (void)payload;
}

/* The UI thread's loop: handles events until `done` says so or `ms` pass. */
static BOOL HandleEvents(BOOL (*done)(const EngineEvent*), DWORD ms) {
    ULONGLONG deadline = GetTickCount64() + ms;
    MSG msg;
    for (;;) {
        ULONGLONG now = GetTickCount64();
        if (now >= deadline) return FALSE;
        if (MsgWaitForMultipleObjects(0, NULL, FALSE, (DWORD)(deadline - now), QS_ALLINPUT) != WAIT_OBJECT_0) continue;
        while (PeekMessageW(&msg, NULL, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_ENGINE_EVENT) {
                EngineEvent* event = (EngineEvent*)msg.lParam;
                BOOL finished = done(event);
                printf("  event %-28s %s", event->name, event->payload);
                if (!strchr(event->payload, '\n')) printf("\n");
                HeapFree(GetProcessHeap(), 0, event);
                if (finished) return TRUE;
            } else {
                DispatchMessageW(&msg);
            }
        }
    }
}

static BOOL RoomConnected(const EngineEvent* event) {
    return strcmp(event->name, "onRoomStateUpdate") == 0 && strstr(event->payload, "\"ZegoEngineState\":2");
}

static BOOL RoomLeft(const EngineEvent* event) {
    return strcmp(event->name, "onApiCalledResult") == 0 && strstr(event->payload, "logoutRoom");
}

int main(void) {
    char credential[512];
    EventCallback callback = OnEngineEvent, ignore = IgnoreEvent;
    DWORD n = GetEnvironmentVariableA("TORVIA_CREDENTIAL", credential, sizeof credential);
    BOOL connected, left;
    MSG msg;
    if (n == 0 || n >= sizeof credential) {
        printf("voice_session: set TORVIA_CREDENTIAL to the enciphered credential\n");
        return 2;
    }
    /* A message queue for this (the UI) thread before any event can be posted to it. */
    PeekMessageW(&msg, NULL, 0, 0, PM_NOREMOVE);
    g_uiThread = GetCurrentThreadId();

    SetCallBack(&callback);
    if (ZegoInit(1739200001u, credential, 1) != 1) {
        printf("voice_session: ZegoInit refused (see the events)\n");
        HandleEvents(RoomConnected, 2000);
        return 1;
    }
    if (loginRoom("voice-lobby", "alice", "token-1") != 1) return 1;
    connected = HandleEvents(RoomConnected, 30000);
    logoutRoom("voice-lobby");
    left = HandleEvents(RoomLeft, 30000);

    ZegoUnInit();
    SetCallBack(&ignore);
    /* rtcbridge.dll stays loaded to the end of the process; no FreeLibrary. */
    printf("voice_session: connected=%d left=%d\n", connected, left);
    return connected && left ? 0 : 1;
}
