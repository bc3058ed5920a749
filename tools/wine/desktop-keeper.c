/* Keeps Wine's desktop process (explorer.exe /desktop) alive for the checkout's whole
 * session. Wine closes a desktop about a second after its last client thread has gone,
 * and the next process's first window then waits seconds for a new one to start: with
 * this idle client attached, every test's first window finds the desktop ready.
 * One per prefix (a named mutex); ended by `wineserver -k` (tools/services.sh stop). */
#include <windows.h>

static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) { return DefWindowProcW(hwnd, msg, wp, lp); }

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE prev, PWSTR cmd, int show) {
    (void)prev;
    (void)cmd;
    (void)show;
    HANDLE once = CreateMutexW(NULL, TRUE, L"Local\\torvia-desktop-keeper");
    if (!once || GetLastError() == ERROR_ALREADY_EXISTS) return 0;
    /* A window that is never shown: the thread is the desktop's client, nothing appears
     * on the display. */
    WNDCLASSW wc = {0};
    wc.lpfnWndProc = Proc;
    wc.hInstance = instance;
    wc.lpszClassName = L"TorviaDesktopKeeper";
    if (!RegisterClassW(&wc)) return 1;
    if (!CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, 0, 0, 1, 1, NULL, NULL, instance, NULL)) return 1;
    MSG m;
    while (GetMessageW(&m, NULL, 0, 0) > 0) DispatchMessageW(&m);
    return 0;
}
