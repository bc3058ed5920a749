// What a user waits for when the client starts: from the client's ShowDialog call to the
// moment the screen shows the splash with its first picture painted (read back from the
// screen, not from the window's own device context), against a bare program of ours that
// makes a window of the same size and style on a thread of its own and paints the same
// first picture with GDI+ (splash_bare). Every run is a fresh process; the two take turns.
// Goal: median and 90th percentile at most 1.2 of the bare program's.
//   splash_start_bench [rounds, default 31]

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <windows.h>

#include "benchsupport/first_frame.h"
#include "splash_logic.h"

int wmain(int argc, wchar_t** argv) {
    const int rounds = argc > 1 ? std::max(1, _wtoi(argv[1])) : 31;
    const int x = (::GetSystemMetrics(SM_CXSCREEN) - splash::kWidth) / 2;
    const int y = (::GetSystemMetrics(SM_CYSCREEN) - splash::kHeight) / 2;
    const RECT area{x, y, x + splash::kWidth, y + splash::kHeight};
    // The logo and the status text animate; every other pixel stays.
    const std::vector<benchsupport::Box> animated{
        {splash::kFrameBox.x, splash::kFrameBox.y, splash::kFrameBox.width, splash::kFrameBox.height},
        {splash::kStatusBox.x, splash::kStatusBox.y, splash::kStatusBox.width, splash::kStatusBox.height}};
    benchsupport::FirstFrameBench bench(area, {{L"splashpage", L"splash_start_client.exe", L"", true, animated},
                                               {L"bare", L"splash_bare.exe", L"", true, animated}});
    std::printf("splash first frame: ShowDialog to the painted splash on the screen, %d rounds\n", rounds);
    if (!bench.Learn(3500)) return 1;
    bench.CompareLearnt(0, 1);
    const auto times = bench.Run(rounds);
    std::printf("the screen was read every %.2f ms (median) while a run waited\n", bench.PollMs());
    benchsupport::ReportFirstFrames("splash ShowDialog to first frame vs bare window", times[0], times[1], "<= 1.2");

    // Where the time goes: copies of both with the window probe, timed the same way.
    const bool probed = benchsupport::ReportWhereTheTimeGoes(
        "the splash against the bare window", area,
        {{L"splashpage (probed)", L"splash_start_client_probed.exe", L"", true, animated, true},
         {L"bare (probed)", L"splash_bare_probed.exe", L"", true, animated, true}},
        std::max(3, rounds / 3), 3500);
    return probed ? 0 : 1;
}
