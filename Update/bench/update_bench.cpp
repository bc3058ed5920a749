// Download and digest speed of the updater, against baselines measured in the same run.
//   update_bench.exe <curl MB/s> <md5sum MB/s> [rounds, even; 4 when not given]
// (update_bench.sh starts the local service, makes a 100 MB file, measures curl and
// md5sum natively and passes their figures in.) Measured here under Wine, best of four
// interleaved rounds, the two sides of each comparison in turns first (each round's own
// ratio is printed as well, to show how stable it is):
//   DownloadFile       the updater's download: 4 KiB reads, the progress bar on a UI thread
//   bare WinHTTP loop  the floor the design fixes: the same per-chunk work (a 4096-byte
//                      read, the write, one cross-thread position query, a position set
//                      when the percentage grows) with nothing else around it; goal >= 0.9
//   4 KiB loop         context: the same reads without the progress bar (what the
//                      cross-thread progress calls cost)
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

using update::ComputeFileMd5;
using update::DownloadFile;
using update::DownloadTarget;

namespace {
using Clock = std::chrono::steady_clock;
constexpr wchar_t kPath[] = L"/files/big.bin";
constexpr int kRounds = 4;       // even: each side of the download pair runs first as often
constexpr int kDigestTurns = 6;  // even, for the same reason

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
        if (::WinHttpQueryHeaders(r, WINHTTP_QUERY_CONTENT_LENGTH, WINHTTP_HEADER_NAME_BY_INDEX, lengthText,
                                  &lengthSize, WINHTTP_NO_HEADER_INDEX))
            total = std::wcstoull(lengthText, nullptr, 10);
        const wincore::UniqueHandle f(
            ::CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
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

double Best(const std::vector<double>& seconds) { return *std::min_element(seconds.begin(), seconds.end()); }
double Lowest(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }
double Highest(const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); }
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void Result(const char* name, double figure, double baseline, const char* unit, const char* goal) {
    std::printf("result\t%s\t%.1f %s\t%.1f %s\t%.2f\t%s\n", name, figure, unit, baseline, unit, figure / baseline,
                goal);
}
}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) {
        std::printf(
            "update_bench: run it through Update/bench/update_bench.sh, which starts the local update\n"
            "service and measures the curl and md5sum baselines in the same run.\n");
        return 0;
    }
    const double curlMBs = std::wcstod(argv[1], nullptr), md5sumMBs = std::wcstod(argv[2], nullptr);
    const int asked = argc > 3 ? static_cast<int>(std::wcstol(argv[3], nullptr, 10)) : kRounds;
    const int rounds = asked >= 2 ? asked + asked % 2 : kRounds;

    // The progress control lives on its own UI thread, as in the program.
    HWND bar = nullptr;
    DWORD uiThread = 0;
    const wincore::UniqueHandle barReady(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    std::thread ui([&] {
        INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_PROGRESS_CLASS};
        ::InitCommonControlsEx(&icc);
        HWND w =
            ::CreateWindowExW(0, PROGRESS_CLASSW, L"", WS_POPUP, 0, 0, 360, 20, nullptr, nullptr, nullptr, nullptr);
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
    // Each comparison runs its two sides back to back, in turns first and second (the
    // one that runs first meets the previous step's after-effects: the 100 MB just
    // written still going to disk, caches), and each round's own ratio is kept too, to
    // show how stable the ratio is.
    std::vector<double> download, bare, small, big, digest, inMemory;
    std::vector<double> downloadRatios, digestRatios;
    bool ok = true;
    std::wstring md5;
    for (int round = 0; round < rounds && ok; ++round) {
        double d = -1, w = -1;
        auto runDownload = [&] {
            ::SendMessageW(bar, PBM_SETPOS, 0, 0);
            d = Timed([&] {
                // The file as the bare loop makes it, closed inside the timing as the loop's is.
                wincore::UniqueHandle out;
                const DownloadTarget target = [&] {
                    out.reset(::CreateFileW(a.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
                    return out.get();
                };
                return DownloadFile(L"localhost", kPath, target, bar).ok();
            });
        };
        auto runBare = [&] {
            ::SendMessageW(bar, PBM_SETPOS, 0, 0);
            w = Timed([&] { return WinHttpLoop(b, 4096, bar); });
        };
        if (round % 2 == 0)
            runDownload(), runBare();
        else
            runBare(), runDownload();
        const double s = Timed([&] { return WinHttpLoop(c, 4096, nullptr); });
        const double p = Timed([&] { return WinHttpLoop(c, 65536, nullptr); });
        // The digest is short: several turns of the pair per round, the best of each side.
        const std::vector<BYTE> bytes = ReadAll(a);
        double m = 1e9, h = 1e9;
        for (int turn = 0; turn < kDigestTurns && m > 0 && h > 0; ++turn) {
            auto runDigest = [&] {
                const double t = Timed([&] { return !(md5 = ComputeFileMd5(a)).empty(); });
                m = t < 0 ? t : std::min(m, t);
            };
            auto runFloor = [&] {
                const double t = Timed([&] { return !bytes.empty() && CryptoApiMd5(bytes); });
                h = t < 0 ? t : std::min(h, t);
            };
            if (turn % 2 == 0)
                runDigest(), runFloor();
            else
                runFloor(), runDigest();
        }
        ok = d > 0 && w > 0 && s > 0 && p > 0 && m > 0 && h > 0;
        if (!ok) {
            std::printf(
                "update_bench: a step failed (DownloadFile %d, bare loop %d, 4 KiB loop %d, 64 KiB loop %d, "
                "md5 %d, CryptoAPI %d)\n",
                d > 0, w > 0, s > 0, p > 0, m > 0, h > 0);
            break;
        }
        download.push_back(d), bare.push_back(w), small.push_back(s), big.push_back(p);
        digest.push_back(m), inMemory.push_back(h);
        downloadRatios.push_back(w / d), digestRatios.push_back(h / m);
        std::printf("round %d: DownloadFile / bare = %.2f (%s first), ComputeFileMd5 / CryptoAPI = %.2f\n", round + 1,
                    w / d, round % 2 == 0 ? "DownloadFile" : "bare loop", h / m);
    }
    ::PostThreadMessageW(uiThread, WM_QUIT, 0, 0);
    ui.join();
    if (!ok) return 1;

    const double mb = MegaBytes(a);
    const double dl = mb / Best(download), loop = MegaBytes(b) / Best(bare);
    const double quiet = MegaBytes(c) / Best(small), plain = MegaBytes(c) / Best(big);
    const double dig = mb / Best(digest), mem = mb / Best(inMemory);
    std::printf("file: %.1f MB, md5 %ls; best of %d rounds (digest: best of %d turns a round)\n", mb, md5.c_str(),
                rounds, kDigestTurns);
    std::printf("DownloadFile (4 KiB chunks, progress) : %7.1f MB/s\n", dl);
    std::printf("bare WinHTTP loop (same chunk work)   : %7.1f MB/s   DownloadFile / bare  = %.2f  (goal >= 0.9)\n",
                loop, dl / loop);
    std::printf("    the ratio in each round: median %.2f, lowest %.2f, highest %.2f\n", Median(downloadRatios),
                Lowest(downloadRatios), Highest(downloadRatios));
    std::printf("4 KiB loop, no progress (context)     : %7.1f MB/s   DownloadFile / 4KiB  = %.2f\n", quiet,
                dl / quiet);
    std::printf("64 KiB loop, no progress (context)    : %7.1f MB/s   DownloadFile / 64KiB = %.2f\n", plain,
                dl / plain);
    std::printf("curl (native, context)                : %7.1f MB/s   DownloadFile / curl  = %.2f\n", curlMBs,
                dl / curlMBs);
    std::printf("ComputeFileMd5                        : %7.1f MB/s\n", dig);
    std::printf(
        "CryptoAPI MD5 of the bytes in memory  : %7.1f MB/s   ComputeFileMd5 / CryptoAPI = %.2f  (goal >= 0.9)\n", mem,
        dig / mem);
    std::printf("    the ratio in each round: median %.2f, lowest %.2f, highest %.2f\n", Median(digestRatios),
                Lowest(digestRatios), Highest(digestRatios));
    std::printf("md5sum (native, context)              : %7.1f MB/s   ComputeFileMd5 / md5sum = %.2f\n", md5sumMBs,
                dig / md5sumMBs);
    std::printf(
        "(the 4 KiB loop without progress shows what the cross-thread progress calls cost; the 64 KiB\n"
        " loop makes 16 times fewer reads as well; curl and md5sum run natively, without Wine's WinHTTP,\n"
        " TLS and CryptoAPI layers: none of them is a floor the updater can reach)\n");
    Result("DownloadFile vs bare WinHTTP loop", dl, loop, "MB/s", ">= 0.9");
    Result("DownloadFile vs 4 KiB loop, no progress (context)", dl, quiet, "MB/s", "-");
    Result("DownloadFile vs 64 KiB loop (context)", dl, plain, "MB/s", "-");
    Result("DownloadFile vs curl (context)", dl, curlMBs, "MB/s", "-");
    Result("ComputeFileMd5 vs CryptoAPI in memory", dig, mem, "MB/s", ">= 0.9");
    Result("ComputeFileMd5 vs md5sum (context)", dig, md5sumMBs, "MB/s", "-");
    ::DeleteFileW(a.c_str());
    ::DeleteFileW(b.c_str());
    ::DeleteFileW(c.c_str());
    return 0;
}
