// Download and digest speed of the updater, against baselines measured in the same run.
//   update_bench.exe <curl MB/s> <md5sum MB/s>
// (update_bench.sh starts the local service, makes a 100 MB file, measures curl and
// md5sum natively and passes their figures in.) Measured here under Wine:
//   DownloadFile     the updater's download, 4 KiB chunks, progress control on a UI thread
//   plain WinHTTP    the same request read in 64 KiB blocks into a file, no progress
//   ComputeFileMd5   the updater's digest of the downloaded file
#include <windows.h>

#include <commctrl.h>
#include <winhttp.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "install.h"

namespace {
using Clock = std::chrono::steady_clock;
constexpr wchar_t kPath[] = L"/files/big.bin";

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }
double MegaBytes(const std::wstring& file) {
    WIN32_FILE_ATTRIBUTE_DATA d{};
    ::GetFileAttributesExW(file.c_str(), GetFileExInfoStandard, &d);
    return (static_cast<double>(d.nFileSizeHigh) * 4294967296.0 + d.nFileSizeLow) / 1e6;
}

bool PlainWinHttp(const std::wstring& file) {
    HINTERNET s = ::WinHttpOpen(L"bench", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, nullptr, nullptr, 0);
    HINTERNET c = s ? ::WinHttpConnect(s, L"localhost", 443, 0) : nullptr;
    HINTERNET r = c ? ::WinHttpOpenRequest(c, L"GET", kPath, nullptr, nullptr, nullptr, WINHTTP_FLAG_SECURE) : nullptr;
    bool ok = r && ::WinHttpSendRequest(r, nullptr, 0, nullptr, 0, 0, 0) && ::WinHttpReceiveResponse(r, nullptr);
    if (ok) {
        HANDLE f = ::CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        std::vector<char> buf(65536);
        DWORD got = 0, written = 0;
        while (::WinHttpReadData(r, buf.data(), static_cast<DWORD>(buf.size()), &got) && got)
            ::WriteFile(f, buf.data(), got, &written, nullptr);
        ::CloseHandle(f);
    }
    if (r) ::WinHttpCloseHandle(r);
    if (c) ::WinHttpCloseHandle(c);
    if (s) ::WinHttpCloseHandle(s);
    return ok;
}
}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) {
        std::printf("update_bench: run it through Update/bench/update_bench.sh, which starts the local update\n"
                    "service and measures the curl and md5sum baselines in the same run.\n");
        return 0;
    }
    const double curlMBs = std::wcstod(argv[1], nullptr), md5sumMBs = std::wcstod(argv[2], nullptr);

    // The progress control lives on its own UI thread, as in the program.
    HWND bar = nullptr;
    DWORD uiThread = 0;
    std::thread ui([&] {
        INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_PROGRESS_CLASS};
        ::InitCommonControlsEx(&icc);
        HWND w = ::CreateWindowExW(0, PROGRESS_CLASSW, L"", WS_POPUP, 0, 0, 360, 20, nullptr, nullptr, nullptr, nullptr);
        uiThread = ::GetCurrentThreadId();
        bar = w;
        MSG msg;
        while (::GetMessageW(&msg, nullptr, 0, 0) > 0) ::DispatchMessageW(&msg);
        ::DestroyWindow(w);
    });
    while (!bar) std::this_thread::sleep_for(std::chrono::milliseconds(10));

    wchar_t temp[MAX_PATH];
    ::GetTempPathW(MAX_PATH, temp);
    const std::wstring a = std::wstring(temp) + L"update_bench_a.bin", b = std::wstring(temp) + L"update_bench_b.bin";

    auto t0 = Clock::now();
    const bool okA = DownloadFile(L"localhost", kPath, a, bar);
    auto t1 = Clock::now();
    const bool okB = PlainWinHttp(b);
    auto t2 = Clock::now();
    const std::wstring md5 = ComputeFileMd5(a);
    auto t3 = Clock::now();
    ::PostThreadMessageW(uiThread, WM_QUIT, 0, 0);
    ui.join();
    if (!okA || !okB || md5.empty()) {
        std::printf("update_bench: a step failed (download %d, plain %d, md5 %d)\n", okA, okB, !md5.empty());
        return 1;
    }
    const double mb = MegaBytes(a);
    const double dl = mb / Seconds(t0, t1), plain = MegaBytes(b) / Seconds(t1, t2), dig = mb / Seconds(t2, t3);
    std::printf("file: %.1f MB, md5 %ls\n", mb, md5.c_str());
    std::printf("DownloadFile (4 KiB chunks, progress) : %7.1f MB/s\n", dl);
    std::printf("plain WinHTTP loop (64 KiB buffer)    : %7.1f MB/s   DownloadFile / plain = %.2f\n", plain, dl / plain);
    std::printf("curl (native, same server)            : %7.1f MB/s   DownloadFile / curl  = %.2f\n", curlMBs, dl / curlMBs);
    std::printf("ComputeFileMd5                        : %7.1f MB/s\n", dig);
    std::printf("md5sum (native)                       : %7.1f MB/s   ComputeFileMd5 / md5sum = %.2f\n", md5sumMBs,
                dig / md5sumMBs);
    ::DeleteFileW(a.c_str());
    ::DeleteFileW(b.c_str());
    return 0;
}
