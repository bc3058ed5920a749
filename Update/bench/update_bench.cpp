// Download and digest speed of the updater, against baselines measured in the same run.
//   update_bench.exe <curl MB/s> <md5sum MB/s>
// (update_bench.sh starts the local service, makes a 100 MB file, measures curl and
// md5sum natively and passes their figures in.) Measured here under Wine, best of three
// interleaved rounds:
//   DownloadFile       the updater's download: 4 KiB reads, the progress bar on a UI thread
//   bare WinHTTP loop  the floor the design fixes: the same per-chunk work (a 4096-byte
//                      read, the write, one cross-thread position query, a position set
//                      when the percentage grows) with nothing else around it; goal >= 0.9
//   64 KiB loop        context: 16 times fewer reads and no progress at all
//   ComputeFileMd5     the updater's digest of the downloaded file (reads it, hashes it)
//   CryptoAPI MD5      the floor of the required API: the same bytes, already in memory,
//                      hashed in one CryptHashData; goal >= 0.9
// curl and md5sum (native) are context: no Wine, and no progress reporting.
// Each comparison also prints a machine-readable "result" line (tools/bench.sh).
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "download.h"
#include "verify.h"
#include "wincore/crypt.h"
#include "wincore/unique_resource.h"
#include "wincore/winhttp.h"

namespace {
using Clock = std::chrono::steady_clock;
constexpr wchar_t kPath[] = L"/files/big.bin";
constexpr int kRounds = 3;

double MegaBytes(const std::wstring& file) {
    WIN32_FILE_ATTRIBUTE_DATA d{};
    ::GetFileAttributesExW(file.c_str(), GetFileExInfoStandard, &d);
    return (static_cast<double>(d.nFileSizeHigh) * 4294967296.0 + d.nFileSizeLow) / 1e6;
}

// Seconds taken by `step`, or a negative figure when it failed.
double Timed(const std::function<bool()>& step) {
    const auto t0 = Clock::now();
    const bool ok = step();
    return ok ? std::chrono::duration<double>(Clock::now() - t0).count() : -1.0;
}

// GET kPath and write the body to `file`, reading at most `chunk` bytes at a time. With a
// progress bar, each chunk also asks the bar's thread for its position and sets a new
// one when the percentage grew, as the updater must.
bool WinHttpLoop(const std::wstring& file, DWORD chunk, HWND bar) {
    const wincore::UniqueHInternet s(::WinHttpOpen(L"bench", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, nullptr, nullptr, 0));
    const wincore::UniqueHInternet c(s ? ::WinHttpConnect(s.get(), L"localhost", 443, 0) : nullptr);
    const wincore::UniqueHInternet request(
        c ? ::WinHttpOpenRequest(c.get(), L"GET", kPath, nullptr, nullptr, nullptr, WINHTTP_FLAG_SECURE) : nullptr);
    const HINTERNET r = request.get();
    bool ok = r && ::WinHttpSendRequest(r, nullptr, 0, nullptr, 0, 0, 0) && ::WinHttpReceiveResponse(r, nullptr);
    if (ok) {
        wchar_t lengthText[32] = {};
        DWORD lengthSize = sizeof(lengthText);
        unsigned long long total = 0, received = 0;
        if (::WinHttpQueryHeaders(r, WINHTTP_QUERY_CONTENT_LENGTH, WINHTTP_HEADER_NAME_BY_INDEX, lengthText, &lengthSize,
                                  WINHTTP_NO_HEADER_INDEX))
            total = std::wcstoull(lengthText, nullptr, 10);
        const wincore::UniqueHandle f(::CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
        ok = static_cast<bool>(f);
        std::vector<BYTE> buf(chunk);
        DWORD available = 0;
        while (ok && ::WinHttpQueryDataAvailable(r, &available) && available != 0) {
            DWORD got = 0, written = 0;
            ::WinHttpReadData(r, buf.data(), std::min(available, chunk), &got);
            ::WriteFile(f.get(), buf.data(), got, &written, nullptr);
            received += got;
            if (bar && total != 0) {
                const auto percent = static_cast<LPARAM>(received * 100 / total);
                if (percent > ::SendMessageW(bar, PBM_GETPOS, 0, 0))
                    ::SendMessageW(bar, PBM_SETPOS, static_cast<WPARAM>(percent), 0);
            }
        }
    }
    return ok;
}

std::vector<BYTE> ReadAll(const std::wstring& file) {
    std::vector<BYTE> data;
    const wincore::UniqueHandle f(
        ::CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!f) return data;
    data.resize(::GetFileSize(f.get(), nullptr));
    DWORD got = 0;
    if (!::ReadFile(f.get(), data.data(), static_cast<DWORD>(data.size()), &got, nullptr)) got = 0;
    data.resize(got);
    return data;
}

// CryptoAPI's MD5 of bytes already in memory: the least any digest through this API costs.
bool CryptoApiMd5(const std::vector<BYTE>& data) {
    wincore::UniqueCryptProv prov;
    wincore::UniqueCryptHash hash;
    BYTE value[16];
    DWORD length = sizeof(value);
    return ::CryptAcquireContextW(prov.put(), nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT) &&
           ::CryptCreateHash(prov.get(), CALG_MD5, 0, 0, hash.put()) &&
           ::CryptHashData(hash.get(), data.data(), static_cast<DWORD>(data.size()), 0) &&
           ::CryptGetHashParam(hash.get(), HP_HASHVAL, value, &length, 0);
}

void Result(const char* name, double figure, double baseline, const char* unit, const char* goal) {
    std::printf("result\t%s\t%.1f %s\t%.1f %s\t%.2f\t%s\n", name, figure, unit, baseline, unit, figure / baseline, goal);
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
    const wincore::UniqueHandle barReady(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    std::thread ui([&] {
        INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_PROGRESS_CLASS};
        ::InitCommonControlsEx(&icc);
        HWND w = ::CreateWindowExW(0, PROGRESS_CLASSW, L"", WS_POPUP, 0, 0, 360, 20, nullptr, nullptr, nullptr, nullptr);
        ::SendMessageW(w, PBM_SETRANGE, 0, MAKELPARAM(0, 100));
        uiThread = ::GetCurrentThreadId();
        bar = w;
        ::SetEvent(barReady.get());
        MSG msg;
        while (::GetMessageW(&msg, nullptr, 0, 0) > 0) ::DispatchMessageW(&msg);
        ::DestroyWindow(w);
    });
    ::WaitForSingleObject(barReady.get(), INFINITE);

    wchar_t temp[MAX_PATH];
    ::GetTempPathW(MAX_PATH, temp);
    const std::wstring a = std::wstring(temp) + L"update_bench_a.bin", b = std::wstring(temp) + L"update_bench_b.bin",
                       c = std::wstring(temp) + L"update_bench_c.bin";

    // Best (shortest) of interleaved rounds: a loaded machine slows single runs at random.
    double download = 1e9, bare = 1e9, big = 1e9, digest = 1e9, floor = 1e9;
    bool ok = true;
    std::wstring md5;
    for (int round = 0; round < kRounds && ok; ++round) {
        ::SendMessageW(bar, PBM_SETPOS, 0, 0);
        const double d = Timed([&] { return DownloadFile(L"localhost", kPath, a, bar).ok(); });
        ::SendMessageW(bar, PBM_SETPOS, 0, 0);
        const double w = Timed([&] { return WinHttpLoop(b, 4096, bar); });
        const double p = Timed([&] { return WinHttpLoop(c, 65536, nullptr); });
        const double m = Timed([&] { return !(md5 = ComputeFileMd5(a)).empty(); });
        const std::vector<BYTE> bytes = ReadAll(a);
        const double h = Timed([&] { return !bytes.empty() && CryptoApiMd5(bytes); });
        ok = d > 0 && w > 0 && p > 0 && m > 0 && h > 0;
        if (!ok) {
            std::printf("update_bench: a step failed (DownloadFile %d, bare loop %d, 64 KiB loop %d, md5 %d, CryptoAPI %d)\n",
                        d > 0, w > 0, p > 0, m > 0, h > 0);
            break;
        }
        download = std::min(download, d), bare = std::min(bare, w), big = std::min(big, p);
        digest = std::min(digest, m), floor = std::min(floor, h);
    }
    ::PostThreadMessageW(uiThread, WM_QUIT, 0, 0);
    ui.join();
    if (!ok) return 1;

    const double mb = MegaBytes(a);
    const double dl = mb / download, loop = MegaBytes(b) / bare, plain = MegaBytes(c) / big;
    const double dig = mb / digest, mem = mb / floor;
    std::printf("file: %.1f MB, md5 %ls; best of %d rounds\n", mb, md5.c_str(), kRounds);
    std::printf("DownloadFile (4 KiB chunks, progress) : %7.1f MB/s\n", dl);
    std::printf("bare WinHTTP loop (same chunk work)   : %7.1f MB/s   DownloadFile / bare  = %.2f  (goal >= 0.9)\n", loop,
                dl / loop);
    std::printf("64 KiB loop, no progress (context)    : %7.1f MB/s   DownloadFile / 64KiB = %.2f\n", plain, dl / plain);
    std::printf("curl (native, context)                : %7.1f MB/s   DownloadFile / curl  = %.2f\n", curlMBs, dl / curlMBs);
    std::printf("ComputeFileMd5                        : %7.1f MB/s\n", dig);
    std::printf("CryptoAPI MD5 of the bytes in memory  : %7.1f MB/s   ComputeFileMd5 / CryptoAPI = %.2f  (goal >= 0.9)\n",
                mem, dig / mem);
    std::printf("md5sum (native, context)              : %7.1f MB/s   ComputeFileMd5 / md5sum = %.2f\n", md5sumMBs,
                dig / md5sumMBs);
    std::printf("(the 64 KiB loop makes 16 times fewer reads and no cross-thread calls; curl and md5sum run\n"
                " natively, without Wine's WinHTTP, TLS and CryptoAPI layers: neither is a floor the updater can reach)\n");
    Result("DownloadFile vs bare WinHTTP loop", dl, loop, "MB/s", ">= 0.9");
    Result("DownloadFile vs 64 KiB loop (context)", dl, plain, "MB/s", "-");
    Result("DownloadFile vs curl (context)", dl, curlMBs, "MB/s", "-");
    Result("ComputeFileMd5 vs CryptoAPI in memory", dig, mem, "MB/s", ">= 0.9");
    Result("ComputeFileMd5 vs md5sum (context)", dig, md5sumMBs, "MB/s", "-");
    ::DeleteFileW(a.c_str());
    ::DeleteFileW(b.c_str());
    ::DeleteFileW(c.c_str());
    return 0;
}
