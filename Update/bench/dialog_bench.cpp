// Paint cost of the update dialog per frame: a synchronous repaint of the whole
// 640 x 340 CUpdateDlg (background, version text, every skinned child) and of its
// progress control inside it, as a fraction of the installing timer's 1000 ms period
// and of a 16 ms frame. Baselines from the same run: copying a ready 640 x 340 bitmap
// to the window (the least any repaint costs) and an empty repaint of a plain static
// of the progress control's size.

#include <chrono>
#include <cstdio>

#include <windows.h>
#include <commctrl.h>

#include "pngres/png_resource.h"
#include "skin/dialog_layout.h"
#include "update_dlg.h"
#include "wincore/unique_resource.h"

using update::CUpdateDlg;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kFrames = 200;

template <class F>
double MeanMs(F&& f) {
    f();  // warm
    const auto start = Clock::now();
    for (int i = 0; i < kFrames; ++i) f();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count() / kFrames;
}

double Repaint(HWND hwnd) {
    return MeanMs(
        [&] { ::RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW); });
}

void Line(const char* what, double ms, double blit, double empty) {
    std::printf("  %-40s %8.3f ms = %.5f of 1000 ms, %.4f of 16 ms  (x%.1f bitmap copy, x%.1f empty static)\n", what,
                ms, ms / 1000.0, ms / 16.0, ms / blit, ms / empty);
}

// The dialog measures itself from a timer once it is on the screen, then closes.
class BenchDlg : public CUpdateDlg {
protected:
    BOOL OnInitDialog() override {
        CUpdateDlg::OnInitDialog();
        s_self = this;
        ::SetTimer(m_hWnd, 77, 10, &BenchDlg::Measure);
        return TRUE;
    }

private:
    static void CALLBACK Measure(HWND hwnd, UINT, UINT_PTR id, DWORD) {
        ::KillTimer(hwnd, id);
        BenchDlg& d = *s_self;

        // Baselines.
        double blit = 0;
        {
            const wincore::WindowDc screen(hwnd);
            const wincore::UniqueMemoryDc mem(::CreateCompatibleDC(screen.get()));
            const wincore::UniqueHBitmap bmp(::CreateCompatibleBitmap(screen.get(), 640, 340));
            const wincore::SelectObjectScope select(mem.get(), bmp.get());
            blit = MeanMs([&] {
                ::BitBlt(screen.get(), 0, 0, 640, 340, mem.get(), 0, 0, SRCCOPY);
                ::GdiFlush();
            });
        }
        HWND plain =
            ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 145, 120, 360, 120, hwnd, nullptr, nullptr, nullptr);
        ::ShowWindow(plain, SW_SHOW);
        const double empty = Repaint(plain);
        ::DestroyWindow(plain);

        std::printf("CUpdateDlg paint cost per frame (mean of %d synchronous repaints)\n", kFrames);
        std::printf("  %-40s %8.3f ms (baseline)\n", "copy of a 640 x 340 bitmap to the window", blit);
        std::printf("  %-40s %8.3f ms (baseline)\n", "empty repaint of a 360 x 120 static", empty);
        const double choosing = Repaint(hwnd);
        Line("dialog, choosing (all children)", choosing, blit, empty);
        const double surface = MeanMs([&] { ::RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW); });
        Line("dialog's own paint (no child)", surface, blit, empty);

        // The downloading view: background 142 and the progress control at 42.
        d.m_btnInstall.ShowWindow(SW_HIDE);
        d.m_btnAgreement.ShowWindow(SW_HIDE);
        d.m_btnCustom.ShowWindow(SW_HIDE);
        d.m_pChoosingBackground = std::move(d.m_pBackground);
        d.m_pBackground = LoadPngResource(update_skin::picture::kBackgroundInstalling);
        d.m_progress.SetBackdrop(d.m_pBackground.get(), 145, 120);
        d.m_progress.ShowWindow(SW_SHOW);
        HWND bar = d.m_progress.GetSafeHwnd();
        ::SendMessageW(bar, PBM_SETRANGE32, 0, 100);
        ::SendMessageW(bar, PBM_SETPOS, 42, 0);
        const double downloading = Repaint(hwnd);
        Line("dialog, downloading at 42 (all children)", downloading, blit, empty);
        const double progress = Repaint(bar);
        Line("progress control alone at 42", progress, blit, empty);
        ::SendMessageW(bar, PBM_SETPOS, 100, 0);
        d.m_progress.m_strCaption = L"正在安装程序...";
        const double installing = Repaint(bar);
        Line("progress control, installing caption", installing, blit, empty);
        // One installing tick repaints the progress control only; one download step
        // (PBM_SETPOS) likewise.
        const double worst = downloading;
        std::printf("  whole dialog: %.3f ms = %.3f%% of the 1000 ms timer period, %.1f%% of a 16 ms frame\n", worst,
                    100.0 * worst / 1000.0, 100.0 * worst / 16.0);
        std::printf("  per tick (progress only): %.3f ms = %.3f%% of 1000 ms, %.1f%% of 16 ms\n", installing,
                    100.0 * installing / 1000.0, 100.0 * installing / 16.0);
        // Rows for tools/bench.sh's table (no goal is set: figures for context).
        std::printf("result\tdialog repaint, downloading, vs 16 ms frame\t%.3f ms\t16 ms\t%.4f\t-\n", worst,
                    worst / 16.0);
        std::printf("result\tinstalling tick repaint vs 1000 ms timer period\t%.3f ms\t1000 ms\t%.5f\t-\n", installing,
                    installing / 1000.0);
        ::PostMessageW(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    }
    static inline BenchDlg* s_self = nullptr;
};

}  // namespace

int wmain() {
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_PROGRESS_CLASS};
    ::InitCommonControlsEx(&icc);
    BenchDlg dlg;
    return dlg.DoModal() == -1 ? 1 : 0;
}
