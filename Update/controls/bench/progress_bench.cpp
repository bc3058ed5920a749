// Paint cost of the skinned progress control per frame: a synchronous repaint of the
// 360 x 120 control (backdrop cut-out, indicator, rounded bar, text, one copy to the
// screen), as a fraction of the installing timer's 1000 ms period and of a 16 ms
// frame, with two baselines measured in the same run: an empty repaint of a plain
// static of the same size, and the standard progress bar's own repaint.

#include <chrono>
#include <cstdio>

#include <windows.h>
#include <commctrl.h>

#include "controls/cx_progress_ctrl.h"
#include "pngres/png_resource.h"
#include "skin/dialog_layout.h"

using update::CxProgressCtrl;

namespace {

using Clock = std::chrono::steady_clock;

double PaintMs(HWND hwnd, int n) {
    ::RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);  // warm
    const auto start = Clock::now();
    for (int i = 0; i < n; ++i) ::RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count() / n;
}

void Line(const char* what, double ms, double empty, double standard) {
    std::printf("  %-34s %8.3f ms  = %.5f of 1000 ms, %.4f of 16 ms  (x%.1f empty, x%.1f standard)\n", what, ms,
                ms / 1000.0, ms / 16.0, ms / empty, ms / standard);
}

}  // namespace

int wmain() {
    wincore::GdiplusSession gdiplus;
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_PROGRESS_CLASS};
    ::InitCommonControlsEx(&icc);
    HWND top =
        ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 0, 0, 800, 200, nullptr, nullptr, nullptr, nullptr);
    auto child = [&](const wchar_t* cls, int x) {
        return ::CreateWindowExW(0, cls, L"", WS_CHILD | WS_VISIBLE, x, 0, 360, 120, top, nullptr, nullptr, nullptr);
    };
    HWND plain = child(L"STATIC", 0);
    HWND standard = child(PROGRESS_CLASSW, 400);
    HWND skinned = child(PROGRESS_CLASSW, 0);
    ::ShowWindow(plain, SW_HIDE);
    if (!top || !plain || !standard || !skinned) return 1;

    auto background = LoadPngResource(update_skin::picture::kBackgroundInstalling);
    CxProgressCtrl progress;
    progress.Subclass(skinned);
    progress.SetBackdrop(background.get(), 145, 120);
    ::SendMessageW(skinned, PBM_SETRANGE, 0, MAKELPARAM(0, 100));
    ::SendMessageW(standard, PBM_SETRANGE, 0, MAKELPARAM(0, 100));
    ::SendMessageW(standard, PBM_SETPOS, 42, 0);

    constexpr int kFrames = 300;
    ::ShowWindow(plain, SW_SHOW);
    const double empty = PaintMs(plain, kFrames);
    ::ShowWindow(plain, SW_HIDE);
    const double standard_ms = PaintMs(standard, kFrames);

    std::printf("CxProgressCtrl paint cost per frame (mean of %d synchronous repaints, 360 x 120)\n", kFrames);
    std::printf("  %-34s %8.3f ms (baseline)\n", "empty repaint of a plain static", empty);
    std::printf("  %-34s %8.3f ms (baseline)\n", "standard progress bar at 42", standard_ms);

    struct Case {
        int pos;
        const wchar_t* caption;
        const char* name;
    };
    const Case cases[] = {{0, L"", "skinned at 0"},
                          {42, L"", "skinned at 42"},
                          {100, L"正在安装程序...", "skinned at 100, installing caption"}};
    double worst = 0;
    for (const auto& c : cases) {
        progress.m_strCaption = c.caption;
        ::SendMessageW(skinned, PBM_SETPOS, static_cast<WPARAM>(c.pos), 0);
        const double ms = PaintMs(skinned, kFrames);
        worst = ms > worst ? ms : worst;
        Line(c.name, ms, empty, standard_ms);
    }
    std::printf("  worst case: %.3f ms per frame = %.3f%% of the 1000 ms timer period, %.1f%% of a 16 ms frame\n",
                worst, 100.0 * worst / 1000.0, 100.0 * worst / 16.0);
    // Rows for tools/bench.sh's table (no goal is set: figures for context).
    std::printf("result\tprogress control repaint, worst case, vs 16 ms frame\t%.3f ms\t16 ms\t%.4f\t-\n", worst,
                worst / 16.0);
    std::printf("result\tprogress control repaint, worst case, vs standard bar\t%.3f ms\t%.3f ms\t%.1f\t-\n", worst,
                standard_ms, worst / standard_ms);

    progress.ReleasePictures();
    progress.Unsubclass();
    background.reset();
    ::DestroyWindow(top);
    return 0;
}
