// The baseline of the updater's first-frame benchmark: a bare dialog program of ours that
// shows the updater's background picture in a window of the dialog's size and style (a
// popup dialog from a template, 640 x 340, corners rounded by a 16 x 16 region, centred on
// the screen), painted with GDI+ from its own "PNG" resource. Nothing else: no run-time
// framework, no job, no controls, no manifest. Ends when its window is closed.

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include "benchsupport/own_png.h"
#include "wincore/gdiplus.h"

namespace {

constexpr int kWidth = 640, kHeight = 340, kCorner = 16, kBackground = 141;
wincore::ImagePtr g_background;

INT_PTR CALLBACK DialogProc(HWND hwnd, UINT msg, WPARAM, LPARAM) {
    switch (msg) {
    case WM_INITDIALOG: {
        g_background = benchsupport::LoadOwnPng(kBackground);
        ::MoveWindow(hwnd, 0, 0, kWidth, kHeight, TRUE);
        ::SetWindowRgn(hwnd, ::CreateRoundRectRgn(0, 0, kWidth, kHeight, kCorner, kCorner), TRUE);
        const int x = (::GetSystemMetrics(SM_CXSCREEN) - kWidth) / 2;
        const int y = (::GetSystemMetrics(SM_CYSCREEN) - kHeight) / 2;
        ::SetWindowPos(hwnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW);
        return TRUE;
    }
    case WM_ERASEBKGND: ::SetWindowLongPtrW(hwnd, DWLP_MSGRESULT, 1); return TRUE;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = ::BeginPaint(hwnd, &ps);
        if (g_background) {
            Gdiplus::Graphics g(dc);
            g.DrawImage(g_background.get(), 0, 0, 0, 0, kWidth, kHeight, Gdiplus::UnitPixel);
        }
        ::EndPaint(hwnd, &ps);
        return TRUE;
    }
    case WM_COMMAND: ::EndDialog(hwnd, IDCANCEL); return TRUE;  // WM_CLOSE arrives as IDCANCEL
    default: return FALSE;
    }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    const wincore::GdiplusSession gdiplus;
    ::DialogBoxParamW(instance, MAKEINTRESOURCEW(100), nullptr, &DialogProc, 0);
    g_background.reset();
    return 0;
}
