/* The user in the run of the start_update sample: starts start_update.exe, presses OK on
 * each message box of the Update.exe it starts, closes the updater's window once no more
 * box comes, and checks that a box said the host was not allowed and that the sample read
 * exit code 2 (refused). Only the windows of the sample's own child, or of the copy that
 * child runs from protected storage (always, under Wine), are touched: other programs of
 * this Wine session may show windows of theirs meanwhile. */
#include <windows.h>

#include <shellapi.h>
#include <stdio.h>
#include <string.h>
#include <tlhelp32.h>

static DWORD g_sample;
static int g_boxes, g_closed, g_refusedHost;
static HWND g_lastBox;

static DWORD ParentOf(DWORD process) {
    PROCESSENTRY32W entry;
    DWORD parent = 0;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return 0;
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more && !parent; more = Process32NextW(snapshot, &entry))
        if (entry.th32ProcessID == process) parent = entry.th32ParentProcessID;
    CloseHandle(snapshot);
    return parent;
}

static BOOL IsChildOfSample(DWORD process) {
    const DWORD parent = ParentOf(process);
    return parent != 0 && (parent == g_sample || ParentOf(parent) == g_sample);
}

/* The longest static text of a box: its message. */
static void BoxText(HWND box, wchar_t* text, int size) {
    text[0] = 0;
    for (HWND c = GetWindow(box, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        wchar_t cls[16], t[512];
        GetClassNameW(c, cls, 16);
        if (GetWindowTextW(c, t, 512) > 0 && cls[0] == L'S' && lstrlenW(t) > lstrlenW(text)) lstrcpynW(text, t, size);
    }
}

static BOOL CALLBACK Answer(HWND window, LPARAM closeDialog) {
    DWORD process = 0;
    wchar_t cls[16], title[64], text[512];
    if (!IsWindowVisible(window)) return TRUE;
    GetWindowThreadProcessId(window, &process);
    if (GetClassNameW(window, cls, 16) == 0 || lstrcmpW(cls, L"#32770") != 0 || !IsChildOfSample(process)) return TRUE;
    GetWindowTextW(window, title, 64);
    if (lstrcmpW(title, L"Update") == 0) {
        if (window == g_lastBox) return TRUE; /* answered, not gone yet */
        BoxText(window, text, 512);
        wprintf(L"  box: %ls\n", text);
        g_refusedHost |= wcsstr(text, L"Update host not allowed: not-allowed.example") != NULL;
        PostMessageW(window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        g_lastBox = window;
        ++g_boxes;
    } else if (closeDialog) {
        PostMessageW(window, WM_CLOSE, 0, 0);
        g_closed = 1;
    }
    return TRUE;
}

int main(void) {
    SHELLEXECUTEINFOW info;
    DWORD exitCode = 1;
    ULONGLONG deadline = GetTickCount64() + 120000, quietSince = 0;
    int boxesBefore = 0;
    memset(&info, 0, sizeof info);
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    info.lpFile = L"start_update.exe";
    info.nShow = SW_SHOWNORMAL;
    if (!ShellExecuteExW(&info)) return 1;
    g_sample = GetProcessId(info.hProcess);
    while (WaitForSingleObject(info.hProcess, 200) != WAIT_OBJECT_0 && GetTickCount64() < deadline) {
        /* The dialog is closed once a box was answered and none came for 3 s. */
        BOOL close = g_boxes > 0 && quietSince && GetTickCount64() - quietSince > 3000 && !g_closed;
        EnumWindows(Answer, close);
        if (g_boxes != boxesBefore) quietSince = GetTickCount64(), boxesBefore = g_boxes;
    }
    GetExitCodeProcess(info.hProcess, &exitCode);
    CloseHandle(info.hProcess);
    printf("answer_update: %d boxes answered, host refused=%d, window closed=%d, sample's exit code %lu\n", g_boxes,
           g_refusedHost, g_closed, exitCode);
    return g_refusedHost && g_closed && exitCode == 2 ? 0 : 1;
}
