// A client of our own that behaves as a relaying FFI client: every callback (an rtcbridge
// event, a tray event, a waitProcess end) waits on its library's thread until the test's
// main thread has run it, while that main thread calls the life-cycle exports (ZegoUnInit,
// ZegoInit, SetCallBack, core_uninitTray, core_initTray, CloseDialog, FreeLibrary) as the
// kit's rules allow. It shows that no export waits for a callback (each would hang every
// relaying client), that no callback begins after the call that ends it has returned,
// and that no text changes under a callback that is running.
//
// Under Wine the shell cannot give the tray icon's rectangle (Shell_NotifyIconGetRect is a
// stub), so every position text would be the same zeros: hostutil is handed a stand-in
// that gives each call a rectangle of its own (and can be slow, as a shell can), so a
// text changed under a callback shows. The icon's notifications are posted to the tray
// window by the test, as the shell posts them.

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "enginesdk/engine_test_control.h"
#include "hostutil_api.h"
#include "relay.h"
#include "rtcbridge.h"
#include "rtcbridge_test_credentials.h"
#include "testsupport/import_patch.h"
#include "testsupport/library.h"
#include "testsupport/process.h"
#include "testsupport/wait.h"
#include "testsupport/window_capture.h"
#include "wincore/unique_resource.h"

namespace {

using relaying_client::MustReturn;
using relaying_client::Relay;
using wincore::UniqueHandle;

// ---- the client's callbacks ------------------------------------------------------------

struct Call {
    std::string what;  // the tray code or event name; "end" for a process end
    std::string text;  // as it was when the call began
    DWORD thread;      // the library's thread that made the call
};

// One callback as the client registered it, and what became of its calls.
struct Registration {
    std::atomic<bool> ended{false};  // the call that ends it has returned
    std::atomic<int> begun_after_end{0};
    std::atomic<int> changed_texts{0};
    // Runs on the main thread inside each call (the client's handler).
    std::function<void(const Call&)> handler;

    std::vector<Call> Calls() {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_calls;
    }
    size_t Count() {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_calls.size();
    }
    void Add(const Call& call) {
        std::lock_guard<std::mutex> guard(m_lock);
        m_calls.push_back(call);
    }

private:
    std::mutex m_lock;
    std::vector<Call> m_calls;
};

Relay* g_relay = nullptr;
Registration* g_registrations[3] = {};  // the running test's, by callback

// What the FFI does on the library's thread: notes whether the callback may begin, takes
// the call to the main thread and waits there; the main thread reads the text (as an FFI
// converts it) at the start and at the end of its handler, and the library's thread once
// more when it is back.
void Relayed(int slot, std::string what, const char* text) {
    Registration* r = g_registrations[slot];
    if (!r || !g_relay) return;
    if (r->ended) ++r->begun_after_end;
    const std::string at_entry = text ? text : "(null)";
    const Call call{std::move(what), at_entry, ::GetCurrentThreadId()};
    const auto unchanged = [&] { return text && at_entry == text; };
    g_relay->Call([&] {
        if (!unchanged()) ++r->changed_texts;
        r->Add(call);
        if (r->handler) r->handler(call);
        if (!unchanged()) ++r->changed_texts;
    });
    if (!unchanged()) ++r->changed_texts;
}

template <int N>
void __cdecl OnTrayEvent(int32_t code, const char* text) {
    Relayed(N, std::to_string(code), text);
}
template <int N>
void __cdecl OnEngineEvent(const char* name, int32_t, const char* payload) {
    Relayed(N, name ? name : "(null)", payload);
}
void __cdecl OnProcessEnd(int32_t result) { Relayed(2, "end " + std::to_string(result), ""); }

// The test's registrations, and the relay whose main thread is the test's.
class RelayingClient : public ::testing::Test {
protected:
    void SetUp() override {
        g_relay = &relay;
        for (int i = 0; i < 3; ++i) g_registrations[i] = &registrations[i];
    }
    void TearDown() override {
        relay.RunQueued();
        for (auto& r : g_registrations) r = nullptr;
        g_relay = nullptr;
    }
    Relay relay;
    Registration registrations[3];
};

// ---- hostutil and its tray --------------------------------------------------------------

// The shell's rectangles for the icon: a new one each call (so each event's text is its
// own); one call can be held, as a slow shell holds it, until the test lets it go.
std::atomic<int> g_rect_calls{0};
std::atomic<bool> g_hold_next_rect{false};
UniqueHandle g_rect_held{::CreateEventW(nullptr, TRUE, FALSE, nullptr)};
UniqueHandle g_rect_release{::CreateEventW(nullptr, TRUE, FALSE, nullptr)};
decltype(&::GetProcAddress) g_real_get_proc_address = nullptr;

HRESULT WINAPI NextIconRect(const void*, RECT* rect) {
    const int n = ++g_rect_calls;
    if (g_hold_next_rect.exchange(false)) {
        ::SetEvent(g_rect_held.get());
        ::WaitForSingleObject(g_rect_release.get(), 60000);
    }
    *rect = RECT{10 * n, 1000, 10 * n + 24, 1024};
    return S_OK;
}

FARPROC WINAPI GetProcAddressWithIconRects(HMODULE module, LPCSTR name) {
    if (HIWORD(reinterpret_cast<ULONG_PTR>(name)) != 0 && std::strcmp(name, "Shell_NotifyIconGetRect") == 0)
        return reinterpret_cast<FARPROC>(reinterpret_cast<void*>(&NextIconRect));
    return g_real_get_proc_address(module, name);
}

// Hands the library the rectangles above (it looks the function up once, on its first
// event with a position).
class IconRects {
public:
    explicit IconRects(HMODULE hostutil)
        : m_patch(hostutil, "kernel32.dll", "GetProcAddress",
                  reinterpret_cast<const void*>(&GetProcAddressWithIconRects)) {
        g_real_get_proc_address = m_patch.original<decltype(&::GetProcAddress)>();
        ::ResetEvent(g_rect_held.get());
        ::ResetEvent(g_rect_release.get());
    }
    bool ok() const { return m_patch.ok(); }

private:
    testsupport::ImportPatch m_patch;
};

BOOL CALLBACK FindTrayWindow(HWND window, LPARAM found) {
    wchar_t name[16] = {};
    if (::GetClassNameW(window, name, 16) && std::wcscmp(name, L"pavoTray") == 0) {
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
    }
    return TRUE;
}

// The tray window of a tray thread (the thread of its 200).
HWND TrayWindowOf(DWORD thread) {
    HWND found = nullptr;
    ::EnumThreadWindows(thread, FindTrayWindow, reinterpret_cast<LPARAM>(&found));
    return found;
}

// A mouse message on the icon, as the shell posts it to the tray window.
void Click(HWND tray, UINT mouse) { ASSERT_TRUE(::PostMessageW(tray, WM_USER + 6, 1, mouse)); }

// Starts a tray with callback N and runs its 200 on the main thread; its window, whose
// icon is taken out of Wine's tray window at once (no real pointer reaches it there).
template <int N>
HWND StartTray(hostutil_test::Hostutil& api, Relay& relay, Registration& r) {
    EXPECT_EQ(MustReturn("core_initTray", [&] { return api.core_initTray(0, OnTrayEvent<N>); }), 0);
    // A process's first window waits for Wine's desktop process: up to seconds here.
    EXPECT_TRUE(relay.RunUntil([&] { return r.Count() >= 1; }, 90000)) << "200";
    if (r.Count() == 0) return nullptr;
    const Call announced = r.Calls()[0];
    EXPECT_EQ(announced.what, "200");
    HWND window = TrayWindowOf(announced.thread);
    EXPECT_NE(window, nullptr);
    EXPECT_EQ(api.core_HideIcon(), 1);
    return window;
}

std::vector<std::string> Whats(const std::vector<Call>& calls) {
    std::vector<std::string> whats;
    for (const auto& c : calls) whats.push_back(c.what);
    return whats;
}

bool ClassRegistered(HMODULE module) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    return ::GetClassInfoExW(module, L"pavoTray", &wc) != FALSE;
}

// A client restarts its tray from the handler of a click (a settings change), and its
// handler's own message loop runs the new tray's events while the click's call is still
// running: the click's text stays what it was, the clicks queued behind it on the ended
// tray reach nobody, and the new tray's events come on its own thread. Then the tray is
// ended and the library unloaded while a click of the new tray waits for the main thread:
// both return, the click runs, and the library goes with its window class.
TEST_F(RelayingClient, TrayRestartedFromAClickHandlerWhileClicksWait) {
    Registration& first = registrations[0];
    Registration& second = registrations[1];
    HMODULE module = nullptr;
    {
        hostutil_test::Hostutil api;
        module = api.lib.handle();
        const IconRects rects(module);
        ASSERT_TRUE(rects.ok());
        const HWND first_window = StartTray<0>(api, relay, first);
        ASSERT_NE(first_window, nullptr);

        HWND second_window = nullptr;
        first.handler = [&](const Call& call) {
            if (call.what != "513") return;
            EXPECT_EQ(MustReturn("core_uninitTray", [&] { return api.core_uninitTray(); }), 0);
            first.ended = true;
            second_window = StartTray<1>(api, relay, second);
            ASSERT_NE(second_window, nullptr);
            Click(second_window, WM_LBUTTONDOWN);
            Click(second_window, WM_LBUTTONUP);
            EXPECT_TRUE(relay.RunUntil([&] { return second.Count() >= 3; }));
        };
        Click(first_window, WM_LBUTTONDOWN);
        Click(first_window, WM_LBUTTONUP);  // behind the first: the tray is gone when its turn comes
        Click(first_window, WM_RBUTTONUP);
        ASSERT_TRUE(relay.RunUntil([&] { return second.Count() >= 3; }));
        // The first tray's thread ends once its queue is done.
        EXPECT_TRUE(relay.RunUntil([&] { return !::IsWindow(first_window); }));
        relay.RunQueued();

        EXPECT_EQ(Whats(first.Calls()), (std::vector<std::string>{"200", "513"}));
        EXPECT_EQ(Whats(second.Calls()), (std::vector<std::string>{"200", "513", "514"}));
        for (const Call& c : second.Calls())
            EXPECT_EQ(c.thread, second.Calls()[0].thread) << c.what << ": an event of the second tray, on its thread";
        EXPECT_NE(second.Calls()[0].thread, first.Calls()[0].thread);

        // Ended and unloaded while its click waits for this thread.
        Click(second_window, WM_LBUTTONUP);
        ASSERT_TRUE(relay.WaitQueued(1));
        EXPECT_EQ(MustReturn("core_uninitTray", [&] { return api.core_uninitTray(); }), 0);
        second.ended = true;
        Click(second_window, WM_LBUTTONUP);  // after the end: reaches nobody
    }                                        // FreeLibrary
    EXPECT_TRUE(relay.RunUntil([] { return ::GetModuleHandleW(L"hostutil.dll") == nullptr; }))
        << "the tray thread gives the library back once its call has returned";
    EXPECT_EQ(Whats(second.Calls()), (std::vector<std::string>{"200", "513", "514", "514"}));
    EXPECT_FALSE(ClassRegistered(module)) << "the window class went with the last tray thread";

    for (Registration* r : {&first, &second}) {
        EXPECT_EQ(r->begun_after_end, 0) << "a callback began after core_uninitTray had returned";
        EXPECT_EQ(r->changed_texts, 0) << "a text changed under a running callback";
    }
    for (const Call& c : second.Calls()) {
        if (c.what != "200") {
            EXPECT_EQ(c.text.find("{\"h\":24,\"w\":24,\"x\":"), 0u) << c.text;
        }
    }
}

// The shell is slow to give the icon's rectangle for a click while the main thread ends
// the tray: the callback the click would have reached does not begin once
// core_uninitTray has returned.
TEST_F(RelayingClient, NoTrayCallbackBeginsAfterUninitWhileTheShellWasSlow) {
    Registration& tray = registrations[0];
    {
        hostutil_test::Hostutil api;
        const IconRects rects(api.lib.handle());
        ASSERT_TRUE(rects.ok());
        const HWND window = StartTray<0>(api, relay, tray);
        ASSERT_NE(window, nullptr);
        g_hold_next_rect = true;
        Click(window, WM_LBUTTONDOWN);
        ASSERT_EQ(::WaitForSingleObject(g_rect_held.get(), 30000), WAIT_OBJECT_0) << "the click asks the shell";
        EXPECT_EQ(MustReturn("core_uninitTray", [&] { return api.core_uninitTray(); }), 0);
        tray.ended = true;
        ::SetEvent(g_rect_release.get());
        EXPECT_TRUE(relay.RunUntil([&] { return !::IsWindow(window); })) << "the tray thread ends";
        relay.RunQueued();
    }
    EXPECT_EQ(Whats(tray.Calls()), (std::vector<std::string>{"200"}));
    EXPECT_EQ(tray.begun_after_end, 0) << "the click's callback began after core_uninitTray had returned";
}

// ---- rtcbridge --------------------------------------------------------------------------

struct RtcBridge {
    // The bridge stays loaded for the process once it has handed the engine its handlers.
    testsupport::Library lib{L"rtcbridge.dll"};
    decltype(&::SetCallBack) SetCallBack = lib.Get<decltype(&::SetCallBack)>("SetCallBack");
    decltype(&::ZegoInit) ZegoInit = lib.Get<decltype(&::ZegoInit)>("ZegoInit");
    decltype(&::ZegoUnInit) ZegoUnInit = lib.Get<decltype(&::ZegoUnInit)>("ZegoUnInit");
    decltype(&::loginRoom) loginRoom = lib.Get<decltype(&::loginRoom)>("loginRoom");

    void Register(EventCallback callback) {
        MustReturn("SetCallBack", [&] { SetCallBack(&callback); });
    }

    // Runs the events on the main thread until everything the engine raised so far has
    // been delivered (the stand-in's flush waits for that on a thread of its own).
    bool Settle(Relay& relay) {
        HMODULE sdk = ::GetModuleHandleW(L"ZegoExpressEngine.dll");
        const auto flush = reinterpret_cast<decltype(&zego_test_flush)>(
            reinterpret_cast<void*>(sdk ? ::GetProcAddress(sdk, "zego_test_flush") : nullptr));
        if (!flush) return false;
        std::atomic<int> flushed{-1};
        std::thread waiter([&] { flushed = flush(30000); });
        relay.RunUntil([&] { return flushed.load() != -1; }, 40000);
        waiter.join();
        return flushed == 1;
    }
};

bool HasRoomState(Registration& r, const char* room) {
    for (const Call& c : r.Calls())
        if (c.what == "onRoomStateUpdate" &&
            c.text.find(std::string("\"roomID\":\"") + room + "\"") != std::string::npos)
            return true;
    return false;
}

// The engine's first event of a login waits for the main thread, and the engine's other
// events behind it, while the main thread destroys the engine, creates a new one and
// registers another callback: each returns, the waiting event then runs, and none of the
// later events reaches the callback that was replaced.
TEST_F(RelayingClient, EngineEndedAndCreatedAgainWhileItsEventsWait) {
    Registration& replaced = registrations[0];
    Registration& current = registrations[1];
    RtcBridge rtc;
    rtc.Register(OnEngineEvent<0>);
    ASSERT_EQ(MustReturn("ZegoInit", [&] { return rtc.ZegoInit(1234567, testcred::kValid, 1); }), 1);
    ASSERT_EQ(rtc.loginRoom("r1", "u1", "t"), 1);
    ASSERT_TRUE(relay.WaitQueued(1)) << "an event waits for the main thread";

    EXPECT_EQ(MustReturn("ZegoUnInit", [&] { return rtc.ZegoUnInit(); }), 1);
    EXPECT_EQ(MustReturn("ZegoInit", [&] { return rtc.ZegoInit(1234567, testcred::kValid, 1); }), 1);
    rtc.Register(OnEngineEvent<1>);
    replaced.ended = true;
    ASSERT_EQ(rtc.loginRoom("r2", "u2", "t"), 1);

    EXPECT_TRUE(relay.RunUntil([&] { return HasRoomState(current, "r2"); }));
    EXPECT_EQ(MustReturn("ZegoUnInit", [&] { return rtc.ZegoUnInit(); }), 1);
    EXPECT_TRUE(rtc.Settle(relay)) << "what the engine had posted still comes";
    rtc.Register(nullptr);

    EXPECT_GE(replaced.Count(), 1u);
    EXPECT_FALSE(HasRoomState(replaced, "r2"));
    for (Registration* r : {&replaced, &current}) {
        EXPECT_EQ(r->begun_after_end, 0) << "an event began with a callback SetCallBack had replaced";
        EXPECT_EQ(r->changed_texts, 0) << "a payload changed under a running callback";
    }
}

// ---- all at once ------------------------------------------------------------------------

// A tray click, an engine event and a process's end all wait for the main thread while it
// closes the splash, destroys the engine, ends the tray and unloads hostutil and
// splashpage: every call returns; then the three callbacks run, once each, and nothing of
// the unloaded libraries is left.
TEST_F(RelayingClient, EveryCallbackWaitsWhileTheMainThreadEndsEverything) {
    Registration& tray = registrations[0];
    Registration& engine = registrations[1];
    Registration& process_end = registrations[2];
    process_end.handler = [&](const Call&) { process_end.ended = true; };  // called once, then never again

    testsupport::ChildProcess child(L"hostutil_sleeper.exe", L"60000");
    ASSERT_TRUE(child.WaitForOutput("ready"));
    RtcBridge rtc;
    HMODULE hostutil = nullptr;
    {
        hostutil_test::Hostutil api;
        hostutil = api.lib.handle();
        testsupport::Library splash(L"splashpage.dll");
        const auto show = splash.Get<uintptr_t (*)()>("ShowDialog");
        const auto close = splash.Get<intptr_t (*)()>("CloseDialog");

        const HWND window = StartTray<0>(api, relay, tray);
        ASSERT_NE(window, nullptr);
        const UniqueHandle splash_thread(reinterpret_cast<HANDLE>(show()));
        ASSERT_NE(splash_thread.get(), nullptr);
        ASSERT_NE(testsupport::WaitForVisibleThreadWindow(::GetThreadId(splash_thread.get()), 60000), nullptr);

        // The three callbacks wait.
        Click(window, WM_LBUTTONUP);
        ASSERT_TRUE(relay.WaitQueued(1));
        rtc.Register(OnEngineEvent<1>);
        ASSERT_EQ(MustReturn("ZegoInit", [&] { return rtc.ZegoInit(1234567, testcred::kValid, 1); }), 1);
        ASSERT_TRUE(relay.WaitQueued(2));
        ASSERT_EQ(api.waitProcess(child.pid(), OnProcessEnd), 0);
        child.Kill();
        ASSERT_TRUE(relay.WaitQueued(3));

        EXPECT_EQ(MustReturn("CloseDialog", [&] { return close(); }), 0);
        EXPECT_EQ(::WaitForSingleObject(splash_thread.get(), 30000), WAIT_OBJECT_0) << "the splash thread ends";
        EXPECT_EQ(MustReturn("ZegoUnInit", [&] { return rtc.ZegoUnInit(); }), 1);
        EXPECT_EQ(MustReturn("core_uninitTray", [&] { return api.core_uninitTray(); }), 0);
        tray.ended = true;
    }  // FreeLibrary of splashpage, then hostutil
    EXPECT_EQ(::GetModuleHandleW(L"splashpage.dll"), nullptr);
    EXPECT_TRUE(relay.RunUntil([&] {
        return process_end.Count() == 1 && ::GetModuleHandleW(L"hostutil.dll") == nullptr;
    })) << "the tray thread and the wait's worker give the library back once their calls have returned";
    EXPECT_FALSE(ClassRegistered(hostutil)) << "the window class went with the tray thread";
    EXPECT_TRUE(rtc.Settle(relay));
    rtc.Register(nullptr);

    EXPECT_EQ(Whats(tray.Calls()), (std::vector<std::string>{"200", "514"}));
    EXPECT_EQ(Whats(process_end.Calls()), (std::vector<std::string>{"end 0"}));
    EXPECT_GE(engine.Count(), 1u);
    for (Registration* r : {&tray, &engine, &process_end}) {
        EXPECT_EQ(r->begun_after_end, 0);
        EXPECT_EQ(r->changed_texts, 0);
    }
}

}  // namespace
