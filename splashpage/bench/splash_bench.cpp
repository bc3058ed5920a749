// Paint cost of the splash per animation tick (both statics, and the whole dialog as on
// an invalidation), as a fraction of the 100 ms tick, and the CPU share of the splash
// thread over 10 s of animation. Wall figures count waiting for a core on a loaded machine;
// the splash thread's own processor time per tick does not.

#include <chrono>
#include <cstdio>

#include <windows.h>

#include "resource.h"
#include "testsupport/library.h"
#include "testsupport/window_capture.h"
#include "wincore/unique_resource.h"

namespace {

using Clock = std::chrono::steady_clock;

// Mean time of one synchronous repaint of `hwnd` (painted on the splash thread).
double PaintMs(HWND hwnd, int n) {
    const auto start = Clock::now();
    for (int i = 0; i < n; ++i) {
        ::RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    }
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count() / n;
}

double ThreadCpuMs(HANDLE thread) {
    FILETIME c, e, k, u;
    ::GetThreadTimes(thread, &c, &e, &k, &u);
    auto ms = [](FILETIME f) { return (static_cast<double>(f.dwHighDateTime) * 4294967296.0 + f.dwLowDateTime) / 1e4; };
    return ms(k) + ms(u);
}

}  // namespace

int wmain() {
    testsupport::Library lib(L"splashpage.dll");
    auto ShowDialog = lib.Get<uintptr_t (*)()>("ShowDialog");
    auto CloseDialog = lib.Get<intptr_t (*)()>("CloseDialog");

    const wincore::UniqueHandle thread(reinterpret_cast<HANDLE>(ShowDialog()));
    HWND dlg = thread ? testsupport::WaitForVisibleThreadWindow(::GetThreadId(thread.get()), 10000) : nullptr;
    if (!dlg) return 1;
    HWND logo = ::GetDlgItem(dlg, IDC_FRAMES), status = ::GetDlgItem(dlg, IDC_STATUS);
    ::Sleep(300);

    // Baseline measured in the same run: an empty repaint round trip to the same thread.
    HWND empty = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    const double roundtrip = PaintMs(empty, 200);
    ::DestroyWindow(empty);

    // The splash thread's own processor time for the same repaints: what a tick costs it,
    // whatever else the machine runs (the wall figures include waiting for a core).
    const double paint_cpu0 = ThreadCpuMs(thread.get());
    const double logo_ms = PaintMs(logo, 200);
    const double status_ms = PaintMs(status, 200);
    const double tick_cpu_ms = (ThreadCpuMs(thread.get()) - paint_cpu0) / 200;
    const double dialog_ms = PaintMs(dlg, 50);
    const double tick_ms = logo_ms + status_ms;

    const double cpu0 = ThreadCpuMs(thread.get());
    const auto t0 = Clock::now();
    ::Sleep(10000);
    const double wall = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    const double cpu = ThreadCpuMs(thread.get()) - cpu0;

    std::printf("splash paint cost (mean of repeated synchronous repaints)\n");
    std::printf("  empty repaint round trip  %7.3f ms (baseline)\n", roundtrip);
    std::printf("  logo static               %7.3f ms\n", logo_ms);
    std::printf("  status static             %7.3f ms\n", status_ms);
    std::printf("  one tick (both statics)   %7.3f ms = %.4f of the 100 ms tick\n", tick_ms, tick_ms / 100.0);
    std::printf("  one tick, splash thread CPU %7.3f ms = %.4f of the 100 ms tick\n", tick_cpu_ms, tick_cpu_ms / 100.0);
    std::printf("  whole dialog (invalidate) %7.3f ms = %.4f of the 100 ms tick\n", dialog_ms, dialog_ms / 100.0);
    std::printf("  splash thread CPU over %.1f s of animation: %.1f ms = %.2f%% of one core\n", wall / 1000, cpu,
                100.0 * cpu / wall);
    // Machine-readable rows for tools/bench.sh: figure, baseline, ratio, goal.
    std::printf("result\tsplash tick, thread CPU, vs timer period\t%.3f ms\t100 ms\t%.4f\t<= 0.05\n", tick_cpu_ms,
                tick_cpu_ms / 100.0);
    std::printf("result\tsplash tick, wall (with waits), vs timer period\t%.3f ms\t100 ms\t%.4f\t<= 0.05\n", tick_ms,
                tick_ms / 100.0);
    std::printf("result\tsplash thread CPU vs one core\t%.1f ms\t%.1f ms\t%.4f\t-\n", cpu, wall, cpu / wall);
    CloseDialog();
    ::WaitForSingleObject(thread.get(), 10000);
    return 0;
}
