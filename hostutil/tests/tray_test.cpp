// The tray icon under Wine and Xvfb. Wine's Shell_NotifyIconGetRect returns E_NOTIMPL,
// so every position text here is all zeros, as hostutil writes it when the shell cannot
// give the icon's rectangle; for the same reason Wine never reports the pointer over
// the icon, and the hover events (673/675) cannot be shown here.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cwchar>
#include <fstream>
#include <mutex>
#include <set>
#include <thread>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <windows.h>
// After windows.h:
#include <shellapi.h>

#include "hostutil_api.h"
#include "testsupport/png_writer.h"
#include "testsupport/import_patch.h"
#include "testsupport/paths.h"
#include "testsupport/process.h"
#include "testsupport/threads.h"
#include "testsupport/wait.h"
#include "testsupport/window_capture.h"
#include "wincore/text.h"
#include "wincore/unique_resource.h"

namespace {

using wincore::UniqueHandle;

constexpr char kNoPosition[] = R"({"h":0,"w":0,"x":0,"y":0})";
constexpr UINT kNotifyMessage = WM_USER + 6;

struct Event {
    int32_t code;
    std::string text;
    DWORD thread;
};

std::mutex g_lock;
std::condition_variable g_changed;
std::vector<Event> g_events;

void __cdecl OnTrayEvent(int32_t code, const char* text) {
    std::lock_guard<std::mutex> guard(g_lock);
    g_events.push_back({code, text ? text : "<null>", ::GetCurrentThreadId()});
    g_changed.notify_all();
}

bool WaitForEvents(size_t count, int timeout_ms = 10000) {
    std::unique_lock<std::mutex> guard(g_lock);
    return g_changed.wait_for(guard, std::chrono::milliseconds(timeout_ms), [&] { return g_events.size() >= count; });
}

std::vector<Event> Events() {
    std::lock_guard<std::mutex> guard(g_lock);
    return g_events;
}

// Dispatches this thread's messages, noting the id of every timer tick, until `count`
// ticks were seen or the deadline passed; returns the ids seen.
std::vector<UINT_PTR> PumpTicks(size_t count, unsigned timeout_ms = 10000) {
    std::vector<UINT_PTR> ticks;
    const DWORD start = ::GetTickCount();
    while (ticks.size() < count && ::GetTickCount() - start < timeout_ms) {
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_TIMER) ticks.push_back(msg.wParam);
            ::DispatchMessageW(&msg);
        }
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
    return ticks;
}

// Ticks of a timer of the test's own, counted by its procedure (which lives in the test
// program, so it runs whatever the library does).
std::atomic<int> g_own_ticks{0};
void CALLBACK OwnTick(HWND, UINT, UINT_PTR, DWORD) { ++g_own_ticks; }

// Runs this thread's messages until the test's own 30 ms timer has ticked `n` times: any
// timer of the library's left on this thread would have ticked meanwhile too.
bool PumpOwnTicks(int n) {
    g_own_ticks = 0;
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 30, OwnTick);
    const bool ticked = testsupport::PumpUntil([&] { return g_own_ticks >= n; });
    ::KillTimer(nullptr, timer);
    return ticked;
}

bool TrayThreadEnded(HWND window) {
    return testsupport::WaitUntil([&] { return !::IsWindow(window); }, 20000);
}

std::string Base64Url(const std::vector<uint8_t>& bytes) {
    static constexpr char kUrl[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const size_t n = std::min<size_t>(3, bytes.size() - i);
        uint32_t v = uint32_t(bytes[i]) << 16;
        if (n > 1) v |= uint32_t(bytes[i + 1]) << 8;
        if (n > 2) v |= bytes[i + 2];
        out.push_back(kUrl[(v >> 18) & 63]);
        out.push_back(kUrl[(v >> 12) & 63]);
        out.push_back(n > 1 ? kUrl[(v >> 6) & 63] : '=');
        out.push_back(n > 2 ? kUrl[v & 63] : '=');
    }
    return out;
}

// A 16x16 icon picture with a transparent border.
std::vector<uint8_t> IconPng() {
    std::vector<uint8_t> bgra(16 * 16 * 4, 0);
    for (int y = 2; y < 14; ++y)
        for (int x = 2; x < 14; ++x) {
            uint8_t* p = &bgra[(y * 16 + x) * 4];
            p[0] = 200, p[1] = 120, p[2] = 20, p[3] = 255;
        }
    return testsupport::EncodePng(16, 16, bgra.data(), 16 * 4, testsupport::PixelOrder::Bgra);
}

class TrayTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::lock_guard<std::mutex> guard(g_lock);
        g_events.clear();
    }
    void TearDown() override {
        HWND window = ::FindWindowW(L"pavoTray", nullptr);
        api.core_uninitTray();
        if (window) TrayThreadEnded(window);
    }
    // Starts the tray and waits for its 200; the tray window. Under Wine a process's first
    // window waits until Wine's desktop process is up, which can take 10-20 s here.
    HWND StartTray() {
        EXPECT_EQ(api.core_initTray(0, OnTrayEvent), 0);
        EXPECT_TRUE(WaitForEvents(1, 90000));
        HWND window = ::FindWindowW(L"pavoTray", nullptr);
        EXPECT_NE(window, nullptr);
        return window;
    }
    hostutil_test::Hostutil api;
};

TEST_F(TrayTest, InitAnnounces200OnTheTrayThreadAndUninitEndsIt) {
    HWND window = StartTray();
    const auto events = Events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].code, 200);
    EXPECT_EQ(events[0].text, "");
    EXPECT_NE(events[0].thread, ::GetCurrentThreadId());
    EXPECT_EQ(::GetWindowThreadProcessId(window, nullptr), events[0].thread);
    EXPECT_FALSE(::IsWindowVisible(window));

    EXPECT_EQ(api.core_uninitTray(), 0);
    EXPECT_TRUE(TrayThreadEnded(window)) << "the tray thread ended and its window went with it";
    EXPECT_EQ(api.core_HideIcon(), 0) << "no tray window any more";
}

TEST_F(TrayTest, ClickGivesDownAndUpWithThePositionTextOnTheTrayThread) {
    HWND window = StartTray();
    for (LPARAM mouse : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONDBLCLK, WM_MOUSEMOVE /* hover check only */}) {
        DWORD_PTR result = 0;
        EXPECT_NE(::SendMessageTimeoutW(window, kNotifyMessage, 1, mouse, SMTO_NORMAL, 20000, &result), 0) << mouse;
    }
    ASSERT_TRUE(WaitForEvents(4));
    const auto events = Events();
    ASSERT_EQ(events.size(), 4u);
    const int32_t codes[] = {200, 513, 514, 518};
    for (size_t i = 1; i < 4; ++i) {
        EXPECT_EQ(events[i].code, codes[i]);
        EXPECT_EQ(events[i].text, kNoPosition);
        EXPECT_EQ(events[i].thread, events[0].thread) << "never the caller's thread";
    }
}

TEST_F(TrayTest, TipHideShowAndImages) {
    StartTray();
    EXPECT_EQ(api.core_SetTrayIconTip(std::wstring(200, L'提').c_str()), 1);  // shown cut to 127
    EXPECT_EQ(api.core_HideIcon(), 1);
    EXPECT_EQ(api.core_ShowIcon(), 1) << "added again with the remembered image and tip";

    const auto png = IconPng();
    const std::string url = Base64Url(png);
    ASSERT_NE(url.find_first_of("-_"), std::string::npos) << "the URL-safe alphabet is exercised";
    EXPECT_TRUE(api.core_SetTrayIconFromBase64(url.c_str()));
    EXPECT_FALSE(api.core_SetTrayIconFromBase64((url.substr(0, 8) + "\n" + url.substr(8)).c_str()));
    EXPECT_FALSE(api.core_SetTrayIconFromBase64((url + "A").c_str())) << "a single leftover character";
    EXPECT_FALSE(api.core_SetTrayIconFromBase64("")) << "no bytes, no image";
    EXPECT_FALSE(api.core_SetTrayIconFromBase64("TWFu")) << "valid text, not an image";

    const std::wstring file = testsupport::ArtifactDir() + L"\\tray-icon-test.png";
    std::ofstream(wincore::WideToUtf8(file), std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    EXPECT_TRUE(api.core_SetTrayIconFromFile(file.c_str()));
    EXPECT_TRUE(api.core_SetTrayIconFromFile(L"C:\\no\\such\\icon.png")) << "true, with no image shown";
}

TEST_F(TrayTest, FlickerRunsOneTimerOnTheCallersThreadAndStopsOnce) {
    StartTray();
    EXPECT_EQ(api.core_flicker(0), 0) << "not flashing";
    const int32_t first = api.core_flicker(40);
    ASSERT_NE(first, 0);
    const int32_t second = api.core_flicker(40);
    ASSERT_NE(second, 0);
    const auto ticks = PumpTicks(3);
    EXPECT_GE(ticks.size(), 3u);
    for (UINT_PTR id : ticks) EXPECT_EQ(id, static_cast<UINT_PTR>(second)) << "only the second timer ticks";
    EXPECT_EQ(api.core_flicker(0), 1) << "stopped: the image restored";
    EXPECT_EQ(api.core_flicker(0), 0);
    EXPECT_FALSE(::KillTimer(nullptr, static_cast<UINT_PTR>(second))) << "no flash timer is left on this thread";
}

TEST_F(TrayTest, TaskbarCreatedAddsTheDefaultIconAgain) {
    HWND window = StartTray();
    EXPECT_EQ(api.core_HideIcon(), 1);
    ::SendMessageW(window, ::RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
    // The icon is in the notification area again: removing it succeeds.
    EXPECT_EQ(api.core_HideIcon(), 1);
    EXPECT_EQ(api.core_HideIcon(), 0) << "removing it twice fails";
}

// The library's calls of Shell_NotifyIconW, watched through its import: whether the icon
// a call hands over is still an icon when the shell takes it. One NIM_ADD can be held
// inside the shell until the test lets it go.
struct ShellWatch {
    std::atomic<int> dead_icons{0};
    std::atomic<bool> hold_next_add{false};
    UniqueHandle held{::CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    UniqueHandle release{::CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    decltype(&::Shell_NotifyIconW) real = nullptr;
};
ShellWatch* g_shell = nullptr;

BOOL WINAPI WatchedShellNotifyIcon(DWORD message, PNOTIFYICONDATAW data) {
    ShellWatch& w = *g_shell;
    if (message == NIM_ADD && w.hold_next_add.exchange(false)) {
        ::SetEvent(w.held.get());
        ::WaitForSingleObject(w.release.get(), 60000);
    }
    if ((data->uFlags & NIF_ICON) && data->hIcon) {
        ICONINFO info{};
        if (::GetIconInfo(data->hIcon, &info)) {
            if (info.hbmColor) ::DeleteObject(info.hbmColor);
            if (info.hbmMask) ::DeleteObject(info.hbmMask);
        } else {
            ++w.dead_icons;
        }
    }
    return w.real(message, data);
}

// core_ShowIcon hands the remembered icon to the shell while another thread replaces it:
// the icon it hands over is not destroyed under it. (Windows' shell takes its copy of the
// icon while the call lasts; Wine's takes it at once, so the test's watch holds the call
// open and checks the icon the shell is given.)
TEST_F(TrayTest, AnIconIsNeverDestroyedWhileTheShellIsBeingGivenIt) {
    StartTray();
    const std::string png = Base64Url(IconPng());
    ASSERT_TRUE(api.core_SetTrayIconFromBase64(png.c_str()));
    ASSERT_EQ(api.core_HideIcon(), 1);

    ShellWatch watch;
    g_shell = &watch;
    testsupport::ImportPatch patch(api.lib.handle(), "shell32.dll", "Shell_NotifyIconW",
                                   reinterpret_cast<const void*>(&WatchedShellNotifyIcon));
    ASSERT_TRUE(patch.ok());
    watch.real = patch.original<decltype(&::Shell_NotifyIconW)>();

    watch.hold_next_add = true;
    std::atomic<int32_t> shown{-1};
    std::thread show([&] { shown = api.core_ShowIcon(); });
    const bool held = ::WaitForSingleObject(watch.held.get(), 20000) == WAIT_OBJECT_0;
    EXPECT_TRUE(held) << "core_ShowIcon reached the shell";
    if (held) {
        std::thread replace([&] { EXPECT_TRUE(api.core_SetTrayIconFromBase64(png.c_str())); });
        replace.join();  // the icon being shown is now the old one
    }
    ::SetEvent(watch.release.get());
    show.join();

    EXPECT_EQ(shown, 1);
    EXPECT_EQ(watch.dead_icons, 0) << "an icon was destroyed while it was being handed to the shell";
}  // the patch goes before the watch it points at

// Wine shows icons in its own "Wine System Tray" window when no X notification area
// exists: a real click there, made by xdotool on the X server, reaches the icon as the
// shell's own notification, as a person's click would.
TEST_F(TrayTest, RealClickOnWinesTrayAndWhatItShows) {
    StartTray();
    ASSERT_TRUE(api.core_SetTrayIconFromBase64(Base64Url(IconPng()).c_str()));
    HWND tray = nullptr;
    ASSERT_TRUE(testsupport::WaitUntil([&] {
        tray = ::FindWindowW(nullptr, L"Wine System Tray");
        return tray && ::IsWindowVisible(tray);
    })) << "Wine's stand-alone tray window";
    // Pixels of our icon's colour (RGB 20, 120, 200) in the tray window, 0 while hidden.
    auto icon_pixels = [&] {
        const auto img = testsupport::CaptureWindow(tray, true);
        int count = 0;
        for (uint32_t px : img.pixels) count += px == 0x1478C8u;
        return ::IsWindowVisible(tray) ? count : 0;
    };
    ASSERT_TRUE(testsupport::WaitUntil([&] { return icon_pixels() > 50; })) << "the icon's image is drawn in the tray";

    // Find our icon in the tray window's pixels.
    const auto shot = testsupport::CaptureWindow(tray, true);
    testsupport::SaveScreenshot(shot, L"tray-icon");
    long sx = 0, sy = 0, n = 0;
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x)
            if (shot.At(x, y) == 0x1478C8u) sx += x, sy += y, ++n;
    ASSERT_GT(n, 50) << "the icon's image is drawn in the tray";
    POINT at{static_cast<LONG>(sx / n), static_cast<LONG>(sy / n)};
    ::ClientToScreen(tray, &at);

    {
        std::lock_guard<std::mutex> guard(g_lock);
        g_events.clear();
    }
    testsupport::ChildProcess xdotool(L"Z:\\usr\\bin\\xdotool",
                                      L"mousemove " + std::to_wstring(at.x) + L" " + std::to_wstring(at.y) +
                                          L" sleep 0.3 click 1 sleep 0.5 mousemove 1270 1010",
                                      false);
    // (Wine cannot wait on a Unix process it started: the events tell when it clicked.)
    ASSERT_TRUE(WaitForEvents(2, 20000));
    std::vector<int32_t> clicks;
    for (const auto& e : Events())
        if (e.code == 513 || e.code == 514) {
            clicks.push_back(e.code);
            EXPECT_EQ(e.text, kNoPosition) << "Wine cannot give the icon's rectangle";
        }
    EXPECT_EQ(clicks, (std::vector<int32_t>{513, 514}));

    // What the person sees after flashing, hiding and showing. (The blink itself cannot be
    // seen here: Wine's tray keeps the last image when an icon is modified to none.)
    ASSERT_NE(api.core_flicker(60), 0);
    EXPECT_GE(PumpTicks(5).size(), 5u) << "flashed a few half-cycles";
    EXPECT_EQ(api.core_flicker(0), 1);
    EXPECT_TRUE(testsupport::PumpUntil([&] { return icon_pixels() > 50; })) << "the image is back after flashing";
    EXPECT_EQ(api.core_HideIcon(), 1);
    EXPECT_TRUE(testsupport::PumpUntil([&] { return icon_pixels() == 0; })) << "hidden";
    EXPECT_EQ(api.core_ShowIcon(), 1);
    EXPECT_TRUE(testsupport::PumpUntil([&] { return icon_pixels() > 50; })) << "shown again with the remembered image";
}

BOOL CALLBACK CountOwnTrayWindow(HWND window, LPARAM count) {
    wchar_t name[32] = {};
    DWORD pid = 0;
    ::GetWindowThreadProcessId(window, &pid);
    if (pid == ::GetCurrentProcessId() && ::GetClassNameW(window, name, 32) && std::wcscmp(name, L"pavoTray") == 0)
        ++*reinterpret_cast<int*>(count);
    return TRUE;
}

// The "pavoTray" windows of this process.
int OwnTrayWindows() {
    int count = 0;
    ::EnumWindows(CountOwnTrayWindow, reinterpret_cast<LPARAM>(&count));
    return count;
}

// Holds the loader lock: a thread that starts meanwhile waits at its start (its
// DLL_THREAD_ATTACH calls need the lock) until the lock is released.
class LoaderLockHold {
public:
    LoaderLockHold() {
        HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
        m_lock = reinterpret_cast<LockFn>(reinterpret_cast<void*>(::GetProcAddress(ntdll, "LdrLockLoaderLock")));
        m_unlock = reinterpret_cast<UnlockFn>(reinterpret_cast<void*>(::GetProcAddress(ntdll, "LdrUnlockLoaderLock")));
        m_held = m_lock && m_unlock && m_lock(0, nullptr, &m_cookie) == 0;
    }
    ~LoaderLockHold() { Release(); }
    void Release() {
        if (m_held) m_unlock(0, m_cookie);
        m_held = false;
    }
    bool held() const { return m_held; }

private:
    using LockFn = LONG(NTAPI*)(ULONG, ULONG*, ULONG_PTR*);
    using UnlockFn = LONG(NTAPI*)(ULONG, ULONG_PTR);
    LockFn m_lock = nullptr;
    UnlockFn m_unlock = nullptr;
    ULONG_PTR m_cookie = 0;
    bool m_held = false;
};

// One tray per process: a second core_initTray while the tray is starting (its thread
// held at its start by the loader lock) or running is refused at once, starts no thread
// and brings no second 200. After core_uninitTray and unloading, no tray window and no
// reference on the library is left (a second tray thread would keep both for ever).
TEST(TrayInitTwice, SecondInitWhileTheTrayStartsOrRunsIsRefused) {
    for (const bool starting : {true, false}) {
        SCOPED_TRACE(starting ? "while starting" : "while running");
        {
            std::lock_guard<std::mutex> guard(g_lock);
            g_events.clear();
        }
        {
            hostutil_test::Hostutil api;
            {
                LoaderLockHold hold;
                ASSERT_TRUE(hold.held());
                ASSERT_EQ(api.core_initTray(0, OnTrayEvent), 0);
                if (starting) {
                    const auto before = testsupport::OwnThreadIds();
                    EXPECT_EQ(api.core_initTray(0, OnTrayEvent), -1);
                    EXPECT_TRUE(testsupport::ThreadsStartedSince(before).empty()) << "no second tray thread";
                }
            }
            ASSERT_TRUE(WaitForEvents(1, 90000));
            if (!starting) {
                const auto before = testsupport::OwnThreadIds();
                EXPECT_EQ(api.core_initTray(0, OnTrayEvent), -1);
                EXPECT_TRUE(testsupport::ThreadsStartedSince(before).empty()) << "no second tray thread";
            }
            EXPECT_EQ(api.core_uninitTray(), 0);
        }  // FreeLibrary
        EXPECT_TRUE(testsupport::WaitUntil([] { return OwnTrayWindows() == 0; }, 20000)) << "a tray window stayed";
        EXPECT_TRUE(testsupport::WaitUntil([] { return ::GetModuleHandleW(L"hostutil.dll") == nullptr; }, 20000))
            << "a tray thread still holds the library";
        int announced = 0;
        for (const auto& e : Events()) announced += e.code == 200;
        EXPECT_EQ(announced, 1) << "one 200";
    }
}

TEST(TrayUnload, LibraryUnloadedRightAfterUninitWhileFlashingRunsNothingOfIt) {
    {
        std::lock_guard<std::mutex> guard(g_lock);
        g_events.clear();
    }
    HWND window = nullptr;
    UINT_PTR flash = 0;
    {
        hostutil_test::Hostutil api;
        ASSERT_EQ(api.core_initTray(0, OnTrayEvent), 0);
        ASSERT_TRUE(WaitForEvents(1, 90000));
        window = ::FindWindowW(L"pavoTray", nullptr);
        flash = static_cast<UINT_PTR>(api.core_flicker(20));
        ASSERT_NE(flash, 0u);
        EXPECT_EQ(api.core_uninitTray(), 0);
    }  // FreeLibrary here, while the tray thread may still be deleting its icon
    EXPECT_FALSE(::KillTimer(nullptr, flash)) << "core_uninitTray stopped the flash timer of this thread";
    EXPECT_TRUE(TrayThreadEnded(window));
    EXPECT_TRUE(testsupport::WaitUntil([] { return ::GetModuleHandleW(L"hostutil.dll") == nullptr; }))
        << "the tray thread's reference is released";
    // A timer procedure left in the unloaded library would crash this process here.
    EXPECT_TRUE(PumpOwnTicks(5));
}

// A client that unloads the library while the icon still flashes, without stopping it:
// the flash timer keeps the library loaded, so its ticks never run unloaded code.
TEST(TrayUnload, LibraryUnloadedWhileStillFlashingStaysLoadedForItsTimer) {
    UINT_PTR flash = 0;
    {
        hostutil_test::Hostutil api;
        flash = static_cast<UINT_PTR>(api.core_flicker(20));
        ASSERT_NE(flash, 0u);
    }  // FreeLibrary with the flash timer running
    EXPECT_NE(::GetModuleHandleW(L"hostutil.dll"), nullptr) << "held by the running flash timer";
    EXPECT_TRUE(PumpOwnTicks(5)) << "its ticks ran safely";
    EXPECT_TRUE(::KillTimer(nullptr, flash));
}

// core_uninitTray from another thread cannot kill this thread's timer; the next flash
// tick stops it instead.
TEST(TrayUnload, UninitFromAnotherThreadStopsTheFlashAtItsNextTick) {
    hostutil_test::Hostutil api;
    const auto flash = static_cast<UINT_PTR>(api.core_flicker(20));
    ASSERT_NE(flash, 0u);
    std::thread([&] { api.core_uninitTray(); }).join();
    EXPECT_TRUE(PumpOwnTicks(5));
    EXPECT_FALSE(::KillTimer(nullptr, flash)) << "the flash timer stopped itself";
}

// The images the library hands the shell when it changes the image alone (flash ticks,
// the restore after flashing), in order: true for an icon, false for none.
std::mutex g_images_lock;
std::vector<bool> g_images;
decltype(&::Shell_NotifyIconW) g_real_notify_icon = nullptr;
BOOL WINAPI NotedShellNotifyIcon(DWORD message, PNOTIFYICONDATAW data) {
    if (message == NIM_MODIFY && data->uFlags == NIF_ICON) {
        std::lock_guard<std::mutex> guard(g_images_lock);
        g_images.push_back(data->hIcon != nullptr);
    }
    return g_real_notify_icon(message, data);
}
std::vector<bool> Images() {
    std::lock_guard<std::mutex> guard(g_images_lock);
    return g_images;
}

// Flashing stopped from another thread (after a tick that put the image in) and started
// again: the first tick shows the image, as after any stop, instead of taking it away.
// (A stop from another thread leaves the library loaded for good, as above.)
TEST(TrayFlash, StoppedFromAnotherThreadItStartsAgainWithTheImage) {
    hostutil_test::Hostutil api;
    ASSERT_TRUE(api.core_SetTrayIconFromBase64(Base64Url(IconPng()).c_str()));
    testsupport::ImportPatch patch(api.lib.handle(), "shell32.dll", "Shell_NotifyIconW",
                                   reinterpret_cast<const void*>(&NotedShellNotifyIcon));
    ASSERT_TRUE(patch.ok());
    g_real_notify_icon = patch.original<decltype(&::Shell_NotifyIconW)>();

    ASSERT_NE(api.core_flicker(40), 0);
    while (Images().size() % 2 == 0) ASSERT_FALSE(PumpTicks(1).empty());  // an odd count: the image is in
    std::thread([&] { api.core_flicker(0); }).join();
    const size_t stopped = Images().size();
    EXPECT_EQ(Images().back(), true) << "restored";

    ASSERT_NE(api.core_flicker(40), 0);
    while (Images().size() == stopped) ASSERT_FALSE(PumpTicks(1).empty());
    EXPECT_EQ(Images()[stopped], true) << "the first tick after the new start shows the image";
    api.core_flicker(0);
}  // the patch goes before the images it notes

// core_uninitTray called before the tray thread has made its window: the thread must not
// bring the tray back. The loader lock, held across both calls, keeps the tray thread
// at its start until core_uninitTray has returned.
TEST(TrayEarlyUninit, UninitBeforeTheWindowExistsLeavesNoTrayNoWindowAndNoEvent) {
    {
        std::lock_guard<std::mutex> guard(g_lock);
        g_events.clear();
    }
    hostutil_test::Hostutil api;
    const auto before = testsupport::OwnThreadIds();
    LoaderLockHold hold;
    ASSERT_TRUE(hold.held());
    ASSERT_EQ(api.core_initTray(0, OnTrayEvent), 0);
    EXPECT_EQ(api.core_uninitTray(), 0);
    hold.Release();
    const auto threads = testsupport::ThreadsStartedSince(before);
    ASSERT_EQ(threads.size(), 1u) << "the tray thread";
    // Either the thread ends, or (the fault) it makes its tray and announces it.
    testsupport::WaitUntil(
        [&] { return ::WaitForSingleObject(threads[0].get(), 0) == WAIT_OBJECT_0 || !Events().empty(); }, 90000);
    EXPECT_EQ(::WaitForSingleObject(threads[0].get(), 0), WAIT_OBJECT_0) << "the tray thread ended";
    EXPECT_TRUE(Events().empty()) << "no 200, no callback at all";
    EXPECT_EQ(::FindWindowW(L"pavoTray", nullptr), nullptr) << "no tray window";
    EXPECT_EQ(api.core_HideIcon(), 0) << "no tray";
}

// The library's allocations through the C run-time, with the next one failing on demand.
std::atomic<int> g_failing_allocations{0};
decltype(&std::malloc) g_real_malloc = nullptr;
decltype(&std::calloc) g_real_calloc = nullptr;
decltype(&std::realloc) g_real_realloc = nullptr;
bool FailThisAllocation() {
    int left = g_failing_allocations.load();
    while (left > 0 && !g_failing_allocations.compare_exchange_weak(left, left - 1)) {}
    return left > 0;
}
void* __cdecl FailingMalloc(size_t n) { return FailThisAllocation() ? nullptr : g_real_malloc(n); }
void* __cdecl FailingCalloc(size_t n, size_t size) { return FailThisAllocation() ? nullptr : g_real_calloc(n, size); }
void* __cdecl FailingRealloc(void* p, size_t n) { return FailThisAllocation() ? nullptr : g_real_realloc(p, n); }

// An allocation that fails inside a tray export never lets a C++ exception out into the
// client: each export is called with its first allocation failing and gives its plain
// result. (The first use of each of the library's locks allocates, so a freshly loaded
// library is the one to try: each test runs in a process of its own.)
TEST(TrayAllocationFailing, NoTrayExportLetsAnExceptionOut) {
    hostutil_test::Hostutil api;
    const testsupport::ImportPatch malloc_patch(api.lib.handle(), "msvcrt.dll", "malloc",
                                                reinterpret_cast<const void*>(&FailingMalloc));
    const testsupport::ImportPatch calloc_patch(api.lib.handle(), "msvcrt.dll", "calloc",
                                                reinterpret_cast<const void*>(&FailingCalloc));
    const testsupport::ImportPatch realloc_patch(api.lib.handle(), "msvcrt.dll", "realloc",
                                                 reinterpret_cast<const void*>(&FailingRealloc));
    ASSERT_TRUE(malloc_patch.ok() && calloc_patch.ok() && realloc_patch.ok());
    g_real_malloc = malloc_patch.original<decltype(&std::malloc)>();
    g_real_calloc = calloc_patch.original<decltype(&std::calloc)>();
    g_real_realloc = realloc_patch.original<decltype(&std::realloc)>();

    const auto contained = [](const char* what, auto&& call) {
        g_failing_allocations = 1;
        try {
            call();
        } catch (...) {
            ADD_FAILURE() << what << " let an exception out";
        }
        g_failing_allocations = 0;
    };
    contained("core_uninitTray", [&] { EXPECT_EQ(api.core_uninitTray(), 0); });
    contained("core_ShowIcon", [&] { api.core_ShowIcon(); });
    // Without a tray window Wine's shell accepts an icon of no window: take it away again.
    NOTIFYICONDATAW stray{};
    stray.cbSize = sizeof stray;
    stray.uID = 1;
    ::Shell_NotifyIconW(NIM_DELETE, &stray);
    contained("core_HideIcon", [&] { EXPECT_EQ(api.core_HideIcon(), 0); });
    contained("core_flicker(0)", [&] { EXPECT_EQ(api.core_flicker(0), 0); });
    contained("core_SetTrayIconTip", [&] { EXPECT_EQ(api.core_SetTrayIconTip(std::wstring(200, L'x').c_str()), 0); });
    contained("core_SetTrayIconFromBase64", [&] { EXPECT_FALSE(api.core_SetTrayIconFromBase64("TWFu")); });
    contained("core_SetTrayIconFromFile", [&] { EXPECT_TRUE(api.core_SetTrayIconFromFile(L"C:\\no\\such.png")); });
    contained("core_initTray", [&] { EXPECT_EQ(api.core_initTray(0, nullptr), -1); });
    // With memory again, the tray starts: a failed start left nothing behind.
    EXPECT_EQ(api.core_initTray(0, nullptr), 0);
    EXPECT_EQ(api.core_uninitTray(), 0);
}

TEST(TrayWithoutInit, UninitAndQueriesWithoutATray) {
    hostutil_test::Hostutil api;
    EXPECT_EQ(api.core_uninitTray(), 0);
    EXPECT_EQ(api.core_HideIcon(), 0);
}

}  // namespace
