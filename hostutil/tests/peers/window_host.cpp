// Makes visible top-level windows with known titles, classes and styles for the
// window-list tests, then runs a message loop until it is ended (or 120 s pass).
//
//   hostutil_window_host <tag>
// Every class name ends with "." + tag; titles that are not empty end with tag.
// Prints "style <class> <style> <exstyle>" per window, then "ready".

#include <cstdio>
#include <string>

#include <windows.h>

#include "wincore/text.h"

namespace {

HWND Make(const std::wstring& cls, const std::wstring& title, DWORD ex_style, DWORD extra_style, bool visible,
          int index) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = ::DefWindowProcW;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = cls.c_str();
    wc.hbrBackground = static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH));
    ::RegisterClassExW(&wc);
    HWND hwnd = ::CreateWindowExW(ex_style, cls.c_str(), title.c_str(), WS_POPUP, 10 + 30 * index, 10 + 30 * index, 120,
                                  60, nullptr, nullptr, wc.hInstance, nullptr);
    if (!hwnd) return nullptr;
    // A top-level window cannot be created with WS_CHILD; the bit is set afterwards.
    if (extra_style) ::SetWindowLongW(hwnd, GWL_STYLE, ::GetWindowLongW(hwnd, GWL_STYLE) | extra_style);
    if (visible) ::ShowWindow(hwnd, SW_SHOWNOACTIVATE);
    std::printf("style %s %08lx %08lx\n", wincore::WideToUtf8(cls).c_str(),
                static_cast<unsigned long>(::GetWindowLongW(hwnd, GWL_STYLE)),
                static_cast<unsigned long>(::GetWindowLongW(hwnd, GWL_EXSTYLE)));
    return hwnd;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) return 2;
    const std::wstring tag = argv[1];
    int i = 0;
    Make(L"HostutilProbe.Main." + tag, L"探针窗口 \"引号\" C:\\dir\\file\nsecond line " + tag, 0, 0, true, i++);
    Make(L"HostutilProbe.Empty." + tag, L"", 0, 0, true, i++);
    Make(L"HostutilProbe.Tool." + tag, L"tool " + tag, WS_EX_TOOLWINDOW, 0, true, i++);
    Make(L"HostutilProbe.Child." + tag, L"child " + tag, 0, WS_CHILD, true, i++);
    Make(L"HostutilProbe.ToolChild." + tag, L"tool child " + tag, WS_EX_TOOLWINDOW, WS_CHILD, true, i++);
    Make(L"HostutilProbe.Hidden." + tag, L"hidden " + tag, 0, 0, false, i++);
    std::printf("ready\n");
    std::fflush(stdout);

    ::SetTimer(nullptr, 0, 120000, nullptr);
    MSG msg;
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (msg.message == WM_TIMER) break;
        ::DispatchMessageW(&msg);
    }
    return 0;
}
