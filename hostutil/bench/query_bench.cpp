// The window and process lists as the client asks for them, each against a bare walk
// writing the same fields with nlohmann-json in the same order (bare_queries.cpp):
//   getWindowInfo("", "", false, false) over 200 windows (hostutil_window_crowd) against
//     EnumWindows with the same reads;
//   getProcessInfo("") over 200 processes (hostutil_sleeper) against a Toolhelp walk.
// Calls alternate between the two, the side going first turning each round; the medians
// count (goal: at most 1.2 of the bare walk's), and each side's texts are compared once.
//   hostutil_query_bench [calls per side, default 31]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <windows.h>

#include "bare_queries.h"
#include "benchsupport/stats.h"
#include "hostutil_api.h"
#include "sleepers.h"
#include "testsupport/process.h"
#include "testsupport/wait.h"

namespace {

double Ms(const std::function<void()>& call) {
    const auto start = std::chrono::steady_clock::now();
    call();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

size_t Entries(const std::string& json) { return static_cast<size_t>(std::count(json.begin(), json.end(), '{')); }

void Compare(const char* what, int calls, const std::function<std::string()>& ours,
             const std::function<std::string()>& bare) {
    const std::string a = ours(), b = bare();  // warm, and the texts compared
    std::vector<double> ours_ms, bare_ms;
    for (int i = 0; i < calls; ++i) {
        if (i % 2) bare_ms.push_back(Ms([&] { (void)bare(); }));
        ours_ms.push_back(Ms([&] { (void)ours(); }));
        if (!(i % 2)) bare_ms.push_back(Ms([&] { (void)bare(); }));
    }
    const double m = benchsupport::Median(ours_ms), mb = benchsupport::Median(bare_ms);
    std::printf(
        "  %-40s %4zu entries; median %8.2f ms against %8.2f ms = %.3f (goal <= 1.2); fastest %.2f against "
        "%.2f; same text: %s\n",
        what, Entries(a), m, mb, m / mb, *std::min_element(ours_ms.begin(), ours_ms.end()),
        *std::min_element(bare_ms.begin(), bare_ms.end()), a == b ? "yes" : "no");
    std::printf("result\t%s vs bare walk, median\t%.2f ms\t%.2f ms\t%.3f\t<= 1.2\n", what, m, mb, m / mb);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const int calls = argc > 1 ? std::max(3, _wtoi(argv[1])) : 31;
    hostutil_test::Hostutil api;
    std::printf("hostutil queries against bare walks writing the same JSON, %d calls each side\n", calls);
    {
        testsupport::ChildProcess crowd(L"hostutil_window_crowd.exe", L"200");
        if (!crowd.WaitForOutput("ready", 60000)) return 1;
        // Windows just shown are still being stacked while Wine takes the display's answers,
        // and a walk meanwhile can miss some: wait until the list holds all 200, twice alike.
        std::string last;
        const bool settled = testsupport::WaitUntil(
            [&] {
                const std::string now = api.getWindowInfo(L"", L"", false, false);
                const bool same = now == last && Entries(now) >= 200;
                last = now;
                return same;
            },
            30000, 100);
        if (!settled) std::printf("  (the window list did not settle: %zu entries)\n", Entries(last));
        Compare(
            "getWindowInfo, 200 windows", calls, [&] { return std::string(api.getWindowInfo(L"", L"", false, false)); },
            hostutil_bench::BareWindowList);
    }
    {
        hostutil_bench::Sleepers sleepers(200);
        std::printf("  (%zu processes started)\n", sleepers.processes.size());
        Compare(
            "getProcessInfo, 200 processes", calls, [&] { return std::string(api.getProcessInfo(L"")); },
            hostutil_bench::BareProcessList);
    }
    return 0;
}
