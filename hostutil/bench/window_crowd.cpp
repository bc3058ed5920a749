// Visible top-level windows for the query benchmark: makes `count` plain popup windows
// (class "HostutilCrowd", titles "crowd window <n>"), prints "ready", then runs a message
// loop until it is ended (or 300 s pass).
//   hostutil_window_crowd <count>

#include <cstdio>
#include <string>

#include <windows.h>

int wmain(int argc, wchar_t** argv) {
    const int count = argc > 1 ? _wtoi(argv[1]) : 200;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = ::DefWindowProcW;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = L"HostutilCrowd";
    ::RegisterClassExW(&wc);
    for (int i = 0; i < count; ++i) {
        const std::wstring title = L"crowd window " + std::to_wstring(i);
        HWND hwnd = ::CreateWindowExW(0, wc.lpszClassName, title.c_str(), WS_POPUP, 5 * (i % 100), 5 * (i / 100), 40,
                                      30, nullptr, nullptr, wc.hInstance, nullptr);
        if (hwnd) ::ShowWindow(hwnd, SW_SHOWNOACTIVATE);
    }
    std::printf("ready\n");
    std::fflush(stdout);
    ::SetTimer(nullptr, 0, 300000, nullptr);
    MSG msg;
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (msg.message == WM_TIMER) break;
        ::DispatchMessageW(&msg);
    }
    return 0;
}
