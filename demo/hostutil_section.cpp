// hostutil: windows and processes listed as the client sees them, an image passed
// through the shared-memory channel to a second process (which saves it as PNG), and
// the chat-message pipe probed with and without a server, and the tray icon with its
// events.

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <windows.h>

#include "demo.h"
#include "testsupport/png_writer.h"
#include "hostutil.h"
#include "testsupport/bmp_image.h"
#include "testsupport/library.h"
#include "testsupport/paths.h"
#include "testsupport/process.h"
#include "wincore/text.h"
#include "wincore/unique_resource.h"

namespace demo {
namespace {

#define HOSTUTIL(name) auto name = lib.Get<decltype(&::name)>(#name)

void ShowLists(const testsupport::Library& lib) {
    HOSTUTIL(getWindowInfo);
    HOSTUTIL(getProcessInfo);

    // A window of our own, so that the list shows one whatever else is on the desktop.
    WNDCLASSW wc{};
    wc.lpfnWndProc = ::DefWindowProcW;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = L"TorviaDemoWindow";
    ::RegisterClassW(&wc);
    wincore::UniqueHwnd window(::CreateWindowExW(0, wc.lpszClassName, L"Torvia 演示 \"demo\"", WS_POPUP | WS_VISIBLE, 0,
                                                 0, 200, 100, nullptr, nullptr, wc.hInstance, nullptr));

    const std::string windows = getWindowInfo(L"", L"", false, false);
    const auto wlist = nlohmann::json::parse(windows);
    std::printf("  getWindowInfo(\"\", \"\", false, false): %zu window(s)\n", wlist.size());
    for (size_t i = 0; i < wlist.size() && i < 4; ++i) std::printf("    %s\n", wlist[i].dump().c_str());
    std::printf("  getWindowInfo(\"\", \"TorviaDemoWindow\", false, false) = %s\n",
                getWindowInfo(L"", L"TorviaDemoWindow", false, false));

    const auto plist = nlohmann::json::parse(getProcessInfo(L""));
    std::printf("  getProcessInfo(\"\"): %zu process(es), for example:\n", plist.size());
    for (size_t i = 0; i < plist.size() && i < 4; ++i) std::printf("    %s\n", plist[i].dump().c_str());
    std::printf("  getProcessInfo(\"torvia_demo.exe\") = %s\n", getProcessInfo(L"torvia_demo.exe"));
}

std::vector<uint8_t> GradientBmp(int32_t w, int32_t h) {
    std::vector<uint8_t> bmp = testsupport::BmpWithHeader(w, h, 32, static_cast<size_t>(w) * h * 4);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            uint8_t* p = &bmp[54 + (static_cast<size_t>(y) * w + x) * 4];
            const bool ring = std::abs((x - w / 2) * (x - w / 2) + (y - h / 2) * (y - h / 2) - 60 * 60) < 400;
            p[0] = ring ? 255 : static_cast<uint8_t>(255 * y / h);  // B
            p[1] = ring ? 255 : static_cast<uint8_t>(120 * x / w);  // G
            p[2] = ring ? 255 : static_cast<uint8_t>(40);           // R
        }
    return bmp;
}

void PassImage(const testsupport::Library& lib, Context& ctx) {
    HOSTUTIL(createSharedMemory);
    HOSTUTIL(writeSharedMemory);
    HOSTUTIL(closeSharedMemory);
    constexpr int32_t kW = 320, kH = 180;
    const std::wstring name = testsupport::UniqueName(L"torvia.demo.channel");
    const bool created = createSharedMemory(name.c_str(), kW, kH, 4);
    const auto bmp = GradientBmp(kW, kH);
    const bool written = writeSharedMemory(bmp.data(), static_cast<uint32_t>(bmp.size()));
    std::printf("  createSharedMemory(\"%s\", %d, %d, 4) = %d; writeSharedMemory(%zu bytes of BMP) = %d\n",
                wincore::WideToUtf8(name).c_str(), kW, kH, created, bmp.size(), written);
    if (!created || !written) return ctx.Fail("the channel could not be created or written");

    const std::wstring png = ctx.out_dir + L"\\hostutil-channel.png";
    testsupport::ChildProcess peer(L"hostutil_peer.exe", L"read " + name + L" " + std::to_wstring(kW * 4) + L" " +
                                                             std::to_wstring(kH) + L" \"" + png + L"\"");
    if (peer.Wait(30000) != 0) return ctx.Fail("the reading process failed");
    std::string out = peer.Output();
    while (!out.empty() && out.back() == '\n') out.pop_back();
    for (size_t at = 0; (at = out.find('\n', at)) != std::string::npos; at += 5) out.replace(at, 1, "\n    ");
    std::printf("  second process (hostutil_peer.exe read ...):\n    %s\n", out.c_str());
    if (out.find("saved") == std::string::npos) return ctx.Fail("the reading process saved no picture");
    std::printf("  the image it read is %s (rows in stored order: the BMP's bottom row is on top)\n",
                wincore::WideToUtf8(png).c_str());
    closeSharedMemory();
}

void ProbePipe(const testsupport::Library& lib, Context& ctx) {
    HOSTUTIL(pipclient);
    {
        testsupport::ChildProcess server(L"hostutil_pipe_server.exe", L"");
        if (!server.WaitForOutput("listening")) return ctx.Fail("the pipe server did not start");
        std::printf("  with the stand-in chat server listening on \\\\.\\pipe\\ashgrove_pavo_danmu:\n    ");
        std::fflush(stdout);
        const int32_t r = pipclient();
        std::printf("    pipclient() = %d\n", r);
        if (server.Wait(10000) != 0) return ctx.Fail("the pipe server did not finish");
        const std::string got = server.Output();
        const size_t at = got.find("received");
        std::printf("    server: %s...\n", at == std::string::npos ? "(nothing)" : got.substr(at, 60).c_str());
        if (r != 0) ctx.Fail("pipclient failed with a server listening");
    }
    std::printf("  with no server:\n    ");
    std::fflush(stdout);
    std::printf("    pipclient() = %d\n", pipclient());
}

std::atomic<int> g_tray_events{0};

void __cdecl OnTrayEvent(int32_t code, const char* text) {
    std::printf("    tray event %d \"%s\" (on the tray thread %lu)\n", code, text,
                static_cast<unsigned long>(::GetCurrentThreadId()));
    std::fflush(stdout);
    ++g_tray_events;
}

std::string Base64(const std::vector<uint8_t>& bytes) {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const size_t n = std::min<size_t>(3, bytes.size() - i);
        uint32_t v = uint32_t(bytes[i]) << 16 | (n > 1 ? uint32_t(bytes[i + 1]) << 8 : 0) | (n > 2 ? bytes[i + 2] : 0);
        for (size_t k = 0; k < 4; ++k) out.push_back(k <= n ? kAlphabet[(v >> (18 - 6 * k)) & 63] : '=');
    }
    return out;
}

void ShowTray(const testsupport::Library& lib, Context& ctx) {
    HOSTUTIL(core_initTray);
    HOSTUTIL(core_uninitTray);
    HOSTUTIL(core_SetTrayIconFromBase64);
    HOSTUTIL(core_SetTrayIconTip);
    HOSTUTIL(core_flicker);
    std::printf("  core_initTray(0, callback) = %d; main thread %lu\n", core_initTray(0, OnTrayEvent),
                static_cast<unsigned long>(::GetCurrentThreadId()));
    for (int i = 0; i < 900 && g_tray_events == 0; ++i) ::Sleep(100);  // Wine's desktop may take a while
    HWND tray = ::FindWindowW(L"pavoTray", nullptr);
    if (!tray) return ctx.Fail("no tray window");

    std::vector<uint8_t> bgra(16 * 16 * 4, 0);
    for (int y = 1; y < 15; ++y)
        for (int x = 1; x < 15; ++x) {
            uint8_t* p = &bgra[(y * 16 + x) * 4];
            p[0] = 230, p[1] = 140, p[2] = 30, p[3] = 255;
        }
    const std::string base64 = Base64(testsupport::EncodePng(16, 16, bgra.data(), 64, testsupport::PixelOrder::Bgra));
    std::printf("  core_SetTrayIconFromBase64(%zu characters of PNG) = %d\n", base64.size(),
                core_SetTrayIconFromBase64(base64.c_str()));
    std::printf("  core_SetTrayIconTip(\"Torvia 语音\") = %d\n", core_SetTrayIconTip(L"Torvia 语音"));
    std::printf("  a left click on the icon (its notification sent to the tray window):\n");
    std::fflush(stdout);
    ::SendMessageW(tray, WM_USER + 6, 1, WM_LBUTTONDOWN);
    ::SendMessageW(tray, WM_USER + 6, 1, WM_LBUTTONUP);
    const int32_t timer = core_flicker(200);
    int ticks = 0;
    for (const DWORD start = ::GetTickCount(); ::GetTickCount() - start < 1100;) {
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ticks += msg.message == WM_TIMER;
            ::DispatchMessageW(&msg);
        }
        ::Sleep(10);
    }
    std::printf("  core_flicker(200) = timer %d; %d ticks in 1.1 s; core_flicker(0) = %d\n", timer, ticks,
                core_flicker(0));
    std::printf("  core_uninitTray() = %d\n", core_uninitTray());
    for (int i = 0; i < 100 && ::IsWindow(tray); ++i) ::Sleep(20);
}

void RunHostutil(Context& ctx) {
    testsupport::Library lib(L"hostutil.dll");
    ShowLists(lib);
    PassImage(lib, ctx);
    ProbePipe(lib, ctx);
    ShowTray(lib, ctx);
}

const Registration kRegistration{"hostutil", 30, RunHostutil};

}  // namespace
}  // namespace demo
