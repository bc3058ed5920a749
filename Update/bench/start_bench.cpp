// What a user waits for when the client starts the updater: from CreateProcess of
// Update.exe to the moment the screen shows its dialog completely painted (background,
// version, every button; read back from the screen), against a bare dialog program of ours
// that shows the same background picture (update_bare_dialog). The updater's start-up work
// before its window (the DLL search restriction, its start-up checks, reading the job) is
// in the figure. Every run is a fresh process; the two take turns. Goal: median and 90th
// percentile at most 1.2 of the bare dialog's.
//   update_start_bench [rounds, default 31]

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <windows.h>

#include "benchsupport/first_frame.h"

namespace {
// The job as the client passes it for a manual install: the choosing view, no download.
constexpr wchar_t kJob[] = L"{\"url\":\"/files/good.exe\",\"host\":\"nowhere.torvia.test\",\"version\":\"V 3.2.1\"}";
constexpr int kWidth = 640, kHeight = 340;
}  // namespace

int wmain(int argc, wchar_t** argv) {
    const int rounds = argc > 1 ? std::max(1, _wtoi(argv[1])) : 31;
    const int x = (::GetSystemMetrics(SM_CXSCREEN) - kWidth) / 2;
    const int y = (::GetSystemMetrics(SM_CYSCREEN) - kHeight) / 2;
    benchsupport::FirstFrameBench bench(
        RECT{x, y, x + kWidth, y + kHeight},
        {{L"Update.exe", L"Update.exe", kJob, false, {}}, {L"bare dialog", L"update_bare_dialog.exe", L"", false, {}}});
    std::printf("updater first frame: CreateProcess to the painted dialog on the screen, %d rounds\n", rounds);
    if (!bench.Learn(1000)) return 1;
    const auto times = bench.Run(rounds);
    std::printf("the screen was read every %.2f ms (median) while a run waited\n", bench.PollMs());
    benchsupport::ReportFirstFrames("Update.exe start to first painted frame vs bare dialog", times[0], times[1],
                                    "<= 1.2");

    // Where the time goes: copies of both with the window probe, timed the same way.
    const bool probed = benchsupport::ReportWhereTheTimeGoes(
        "Update.exe against the bare dialog", RECT{x, y, x + kWidth, y + kHeight},
        {{L"Update.exe (probed)", L"update_probed.exe", kJob, false, {}, true},
         {L"bare dialog (probed)", L"update_bare_dialog_probed.exe", L"", false, {}, true}},
        std::max(3, rounds / 3), 1000);
    return probed ? 0 : 1;
}
