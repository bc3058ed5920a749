// hostutil benchmarks, each against baselines measured in the same run.
//
// 1. One 1920x1080x4 image through the shared-memory channel: writeSharedMemory of the
//    BMP image plus readSharedMemory of its rows (pitch 7680), against
//      memcpy x2       - the same bytes copied in and out of the same mapping
//      memcpy x2+lock  - the same copies plus the same mutex calls (wait without limit
//                        and release around the write, try and release around the read)
//    Rounds alternate between the three so drift hits all alike; the best round counts.
// 2. getProcessInfo with 50 and with 200 extra processes running, as time per process
//    listed (it should stay flat: the walk is linear).
//
//   hostutil_bench [images per round] [rounds] [skip-processes]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <windows.h>
// After windows.h:
#include <tlhelp32.h>

#include "hostutil_api.h"
#include "testsupport/bmp_image.h"
#include "testsupport/library.h"
#include "testsupport/paths.h"
#include "testsupport/rate.h"
#include "sleepers.h"
#include "wincore/unique_resource.h"

namespace {

using Clock = std::chrono::steady_clock;

using testsupport::PerSecond;

using Api = hostutil_test::Hostutil;

int ChannelBench(Api& api, int images, int rounds) {
    constexpr int kW = 1920, kH = 1080;
    const std::wstring name = testsupport::UniqueName(L"hostutil.bench");
    if (!api.createSharedMemory(name.c_str(), kW, kH, 4)) return 1;
    wincore::UniqueHandle mapping(::OpenFileMappingW(FILE_MAP_ALL_ACCESS, FALSE, name.c_str()));
    wincore::UniqueView view(::MapViewOfFile(mapping.get(), FILE_MAP_ALL_ACCESS, 0, 0, 0));
    wincore::UniqueHandle mutex(::OpenMutexW(SYNCHRONIZE | MUTEX_MODIFY_STATE, FALSE, L"ashgrove_shared_sm_mutex"));
    if (!view || !mutex) return 1;
    auto* data = static_cast<uint8_t*>(view.get()) + 48;

    const auto image = testsupport::MakeBmp(kW, kH, 32, 1);
    const auto size = static_cast<uint32_t>(image.size());
    const size_t pixels = image.size() - 54;
    std::vector<uint8_t> dst(pixels);

    double copy = 0, locked = 0, channel = 0;
    for (int r = 0; r < rounds; ++r) {
        copy = std::max(copy, PerSecond(images, [&] {
                            std::memcpy(data, image.data(), size);
                            std::memcpy(dst.data(), data + 54, pixels);
                        }));
        locked = std::max(locked, PerSecond(images, [&] {
                              ::WaitForSingleObject(mutex.get(), INFINITE);
                              std::memcpy(data, image.data(), size);
                              ::ReleaseMutex(mutex.get());
                              if (::WaitForSingleObject(mutex.get(), 0) == WAIT_OBJECT_0) {
                                  std::memcpy(dst.data(), data + 54, pixels);
                                  ::ReleaseMutex(mutex.get());
                              }
                          }));
        channel = std::max(channel, PerSecond(images, [&] {
                               api.writeSharedMemory(image.data(), size);
                               api.readSharedMemory(dst.data(), 0, kW * 4);
                           }));
    }
    if (std::memcmp(dst.data(), image.data() + 54, pixels) != 0) {
        std::printf("the image read back differs\n");
        return 1;
    }
    auto line = [&](const char* what, double per_s) {
        std::printf("  %-16s %8.0f images/s  %6.2f GB/s (both copies)\n", what, per_s, per_s * 2.0 * size / 1e9);
    };
    std::printf("channel: write + read of a 1920x1080x4 image (%u bytes), best of %d rounds x %d images\n", size,
                rounds, images);
    line("memcpy x2", copy);
    line("memcpy x2+lock", locked);
    line("write+read", channel);
    std::printf("  ratio write+read / memcpy x2       = %.3f\n", channel / copy);
    std::printf("  ratio write+read / memcpy x2+lock  = %.3f  (goal >= 0.9)\n", channel / locked);
    // Rows for tools/bench.sh's table: figure, baseline, ratio, goal.
    std::printf("result\tchannel write+read vs memcpy x2 (context)\t%.0f images/s\t%.0f images/s\t%.3f\t-\n", channel,
                copy, channel / copy);
    std::printf("result\tchannel write+read vs memcpy x2+lock\t%.0f images/s\t%.0f images/s\t%.3f\t>= 0.9\n", channel,
                locked, channel / locked);
    api.closeSharedMemory();
    return 0;
}

// The same snapshot walk with nothing built: the floor for getProcessInfo.
size_t BareWalk() {
    wincore::UniqueHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    size_t n = 0;
    if (!::Process32FirstW(snapshot.get(), &entry)) return 0;
    while (::Process32NextW(snapshot.get(), &entry)) ++n;
    return n;
}

template <typename F>
double BestMicroseconds(int calls, F&& f) {
    double best = 1e18;
    for (int i = 0; i < calls; ++i) {
        const auto start = Clock::now();
        f();
        best = std::min(best, std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    return best;
}

void ProcessListBench(Api& api) {
    std::printf("getProcessInfo(\"\") against a bare Toolhelp walk of the same snapshot, best of 10 calls each:\n");
    std::vector<double> per_process;
    for (int extra : {50, 200}) {
        hostutil_bench::Sleepers sleepers(extra);
        size_t listed = 0;
        const double walk = BestMicroseconds(10, [] { (void)BareWalk(); });
        const double call = BestMicroseconds(10, [&] {
            const std::string text = api.getProcessInfo(L"");
            listed = static_cast<size_t>(std::count(text.begin(), text.end(), '{'));
        });
        per_process.push_back(call / static_cast<double>(listed));
        std::printf(
            "  %3d extra (%zu started): %zu listed; getProcessInfo %8.0f us = %6.1f us per process; "
            "bare walk %8.0f us; ratio walk / getProcessInfo = %.3f\n",
            extra, sleepers.processes.size(), listed, call, per_process.back(), walk, walk / call);
    }
    std::printf("  per-process time, 200 extra / 50 extra = %.2f (1.0 = linear growth)\n",
                per_process[1] / per_process[0]);
    std::printf("result\tgetProcessInfo per process, 200 vs 50 extra\t%.1f us\t%.1f us\t%.2f\t-\n", per_process[1],
                per_process[0], per_process[1] / per_process[0]);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const int images = argc > 1 ? _wtoi(argv[1]) : 100;
    const int rounds = argc > 2 ? _wtoi(argv[2]) : 5;
    const bool skip_processes = argc > 3;
    Api api;
    if (const int r = ChannelBench(api, images, rounds)) return r;
    if (!skip_processes) ProcessListBench(api);
    return 0;
}
