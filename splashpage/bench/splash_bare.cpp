// The baseline of the splash's first-frame benchmark: a bare program of ours that makes a
// window of the splash's size and style (600 x 400, no frame, tool window, topmost,
// corners rounded by a 4 x 4 region, centred) on a thread of its own and paints the
// splash's first picture with GDI+ from the same pictures: background, wordmark, slogan,
// the first logo frame and the first status text. Nothing more: no dialog template, no
// framework, no timer, no cache.
//   splash_bare <name of the close event>
// (Built a second time with the window probe: splash_bare_probed.)
// Takes the performance counter before it starts its thread; once the event is set it
// closes the window and prints where its span began.

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include "benchsupport/clock.h"
#include "benchsupport/own_png.h"
#include "splash_logic.h"
#include "testsupport/wait.h"
#include "wincore/gdiplus.h"
#include "wincore/unique_resource.h"
#ifdef SPLASH_START_PROBED
#include "benchsupport/window_probe.h"
#endif

namespace {

std::atomic<HWND> g_window{nullptr};

struct Pictures {
    wincore::ImagePtr background, wordmark, logo;
};
Pictures* g_pictures = nullptr;

void Paint(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(hwnd, &ps);
    {
        Gdiplus::Bitmap buffer(splash::kWidth, splash::kHeight, PixelFormat32bppARGB);
        Gdiplus::Graphics g(&buffer);
        g.Clear(Gdiplus::Color(splash::kClearColour));
        g.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
        g.DrawImage(g_pictures->background.get(), 0, 0, 0, 0, splash::kWidth, splash::kHeight, Gdiplus::UnitPixel);
        const splash::Box& w = splash::kWordmarkSource;
        g.DrawImage(g_pictures->wordmark.get(), splash::kWordmarkX, splash::kWordmarkY, w.x, w.y, w.width, w.height,
                    Gdiplus::UnitPixel);
        const splash::Box& f = splash::kFrameBox;
        g.DrawImage(g_pictures->logo.get(), f.x, f.y, f.width, f.height);

        Gdiplus::FontFamily family(L"Microsoft YaHei");
        Gdiplus::Font slogan_font(&family, splash::kSloganSize, Gdiplus::FontStyleBold, Gdiplus::UnitPixel);
        Gdiplus::Font status_font(&family, splash::kStatusTextSize, Gdiplus::FontStyleBold, Gdiplus::UnitPixel);
        Gdiplus::SolidBrush brush(Gdiplus::Color(splash::kTextColour));
        g.SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAlias);
        const std::wstring slogan(splash::kSlogan);
        g.DrawString(slogan.c_str(), static_cast<INT>(slogan.size()), &slogan_font,
                     Gdiplus::PointF(splash::kSloganX, splash::kSloganY), &brush);
        const splash::Box& s = splash::kStatusBox;
        const std::wstring status = std::wstring(splash::kStatusBase) + L".";
        g.SetClip(Gdiplus::Rect(s.x, s.y, s.width, s.height));
        g.DrawString(status.c_str(), static_cast<INT>(status.size()), &status_font,
                     Gdiplus::PointF(static_cast<Gdiplus::REAL>(s.x), static_cast<Gdiplus::REAL>(s.y)), &brush);

        Gdiplus::Graphics screen(dc);
        screen.DrawImage(&buffer, 0, 0);
    }
    ::EndPaint(hwnd, &ps);
}

LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_PAINT: Paint(hwnd); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_DESTROY: ::PostQuitMessage(0); return 0;
    default: return ::DefWindowProcW(hwnd, msg, wp, lp);
    }
}

void SplashThread() {
#ifdef SPLASH_START_PROBED
    benchsupport::ProbeThread(::GetCurrentThreadId());
#endif
    const wincore::GdiplusSession gdiplus;
    Pictures pictures{benchsupport::LoadOwnPng(splash::kBackground), benchsupport::LoadOwnPng(splash::kWordmark),
                      benchsupport::LoadOwnPng(splash::kFirstFrame)};
    g_pictures = &pictures;

    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = L"BareSplash";
    ::RegisterClassExW(&wc);
    const int x = (::GetSystemMetrics(SM_CXSCREEN) - splash::kWidth) / 2;
    const int y = (::GetSystemMetrics(SM_CYSCREEN) - splash::kHeight) / 2;
    HWND hwnd = ::CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, wc.lpszClassName, L"", WS_POPUP, x, y,
                                  splash::kWidth, splash::kHeight, nullptr, nullptr, wc.hInstance, nullptr);
    ::SetWindowRgn(
        hwnd,
        ::CreateRoundRectRgn(0, 0, splash::kWidth, splash::kHeight, splash::kCornerEllipse, splash::kCornerEllipse),
        FALSE);
    ::ShowWindow(hwnd, SW_SHOW);
    ::UpdateWindow(hwnd);
    g_window = hwnd;
    MSG msg;
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0) ::DispatchMessageW(&msg);
    g_pictures = nullptr;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) return 2;
    const wincore::UniqueHandle close(::OpenEventW(SYNCHRONIZE, FALSE, argv[1]));
    if (!close) return 1;
    const std::int64_t start = benchsupport::Ticks();
    std::thread splash(SplashThread);
    ::WaitForSingleObject(close.get(), 60000);
    if (!testsupport::WaitUntil([] { return g_window.load() != nullptr; }, 30000)) {
        splash.detach();
        return 1;
    }
    ::PostMessageW(g_window, WM_CLOSE, 0, 0);
    splash.join();
    std::printf("start %lld\n", static_cast<long long>(start));
    return 0;
}
