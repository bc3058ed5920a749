/* Stays idle for the whole lane run: keeps Wine's server and its desktop process up, so
   test programs start warm. A hidden window of its own keeps the desktop alive. */
#include <windows.h>

int WINAPI WinMain(HINSTANCE inst, HINSTANCE prev, LPSTR cmd, int show) {
    (void)prev;
    (void)cmd;
    (void)show;
    HWND w = CreateWindowExW(0, L"STATIC", L"lane32 idle", 0, 0, 0, 1, 1, NULL, NULL, inst, NULL);
    (void)w;
    MSG m;
    while (GetMessageW(&m, NULL, 0, 0) > 0) DispatchMessageW(&m);
    return 0;
}
