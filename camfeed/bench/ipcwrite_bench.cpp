// IpcWrite of 1920x1080 RGB24 frames against two baselines measured in the same run,
// into the same mapped region:
//   memcpy       - a plain copy of the same bytes
//   memcpy+sync  - the copy plus the three kernel calls a frame needs (wait for the
//                  mutex, set the event, release the mutex)
// Rounds alternate between the three so that drift hits all of them alike; the best
// round of each counts.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include <windows.h>

#include "frame_format.h"
#include "frame_region_names.h"
#include "testsupport/library.h"
#include "testsupport/rate.h"
#include "wincore/unique_resource.h"

int wmain(int argc, wchar_t** argv) {
    const int frames = argc > 1 ? _wtoi(argv[1]) : 400;
    const int rounds = argc > 2 ? _wtoi(argv[2]) : 5;
    constexpr uint32_t kW = 1920, kH = 1080;
    constexpr auto size = static_cast<uint32_t>(camfeed::FrameSize(kW, kH));

    testsupport::Library lib(L"camfeed.dll");
    auto IpcOpen = lib.Get<int32_t (*)()>("IpcOpen");
    auto IpcWrite = lib.Get<int32_t (*)(uint32_t, uint32_t, const uint8_t*)>("IpcWrite");
    auto SetWritable = lib.Get<int32_t (*)(int32_t)>("SetWritable");
    if (IpcOpen() != 1) return 1;
    SetWritable(1);

    wincore::UniqueHandle mapping(::OpenFileMappingW(FILE_MAP_ALL_ACCESS, FALSE, camfeed::kRegionName));
    wincore::UniqueView view(::MapViewOfFile(mapping.get(), FILE_MAP_ALL_ACCESS, 0, 0, camfeed::kRegionSize));
    wincore::UniqueHandle mutex(::OpenMutexW(SYNCHRONIZE | MUTEX_MODIFY_STATE, FALSE, camfeed::kMutexName));
    wincore::UniqueHandle event(::OpenEventW(EVENT_MODIFY_STATE, FALSE, camfeed::kEventName));
    if (!view || !mutex || !event) return 1;
    auto* dst = static_cast<uint8_t*>(view.get()) + camfeed::kHeaderSize;

    std::vector<uint8_t> pixels(size);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 7);

    double best_copy = 0, best_sync = 0, best_write = 0;
    for (int r = 0; r < rounds; ++r) {
        best_copy = std::max(best_copy, testsupport::PerSecond(frames, [&] { std::memcpy(dst, pixels.data(), size); }));
        best_sync = std::max(best_sync, testsupport::PerSecond(frames, [&] {
                                 ::WaitForSingleObject(mutex.get(), INFINITE);
                                 std::memcpy(dst, pixels.data(), size);
                                 ::SetEvent(event.get());
                                 ::ReleaseMutex(mutex.get());
                             }));
        best_write = std::max(best_write, testsupport::PerSecond(frames, [&] { IpcWrite(kW, kH, pixels.data()); }));
    }

    auto line = [&](const char* name, double fps) {
        std::printf("%-12s %9.0f frames/s  %6.2f GB/s\n", name, fps, fps * size / 1e9);
    };
    std::printf("camfeed IpcWrite, 1920x1080 RGB24 (%u bytes), best of %d rounds x %d frames\n", size, rounds, frames);
    line("memcpy", best_copy);
    line("memcpy+sync", best_sync);
    line("IpcWrite", best_write);
    std::printf("ratio IpcWrite / memcpy      = %.3f\n", best_write / best_copy);
    std::printf("ratio IpcWrite / memcpy+sync = %.3f  (goal >= 0.95)\n", best_write / best_sync);
    // Rows for tools/bench.sh's table: figure, baseline, ratio, goal.
    std::printf("result\tIpcWrite vs memcpy (context)\t%.0f frames/s\t%.0f frames/s\t%.3f\t-\n", best_write, best_copy,
                best_write / best_copy);
    std::printf("result\tIpcWrite vs memcpy+sync\t%.0f frames/s\t%.0f frames/s\t%.3f\t>= 0.95\n", best_write, best_sync,
                best_write / best_sync);
    return 0;
}
