// A probe linked into a copy of a program the first-frame benchmarks time, to see where
// its start-up goes: it changes nothing the program does, and only takes the performance
// counter at a few points of the main thread's way to its first window. When the window
// is asked to close, it prints them as "mark <name> <ticks>" lines (in the order passed):
//   run-time started         the probe's static constructor (the C run-time's start-up)
//   first window created     the top-level window that is shown first, as it was created
//   WM_INITDIALOG begins / returns   (dialogs only)
//   window shown             it is shown (WM_WINDOWPOSCHANGED with SWP_SHOWWINDOW)
//   its first paint begins / ends    WM_PAINT of the window itself
//   every window painted     each visible window (it and its children) has painted once
// and, for a closer look, every message the window's own procedure handled from its
// creation to the end of its first paint: "message <hex id> <ticks in> <ticks out>".
// A CBT hook on the main thread (the thread that runs the static constructors), and on any
// thread named to ProbeThread, sees the top-level windows made, until the window is shown; each gets a window procedure of the
// probe's around its own, and so do its children once they are set up. Nothing else is
// hooked: under Wine every hook called is a round trip to the server, and a hook on every
// message would slow the program it measures.

#include <cstdint>
#include <cstdio>
#include <utility>

#include <windows.h>

#include "benchsupport/clock.h"
#include "benchsupport/window_probe.h"

namespace {

enum Mark { kRunTime, kCreated, kInitBegins, kInitReturns, kShown, kPaintBegins, kPaintEnds, kAllPainted, kMarks };
constexpr const char* kNames[kMarks] = {"run-time started",      "first window created", "WM_INITDIALOG begins",
                                        "WM_INITDIALOG returns", "window shown",         "its first paint begins",
                                        "its first paint ends",  "every window painted"};
std::int64_t g_marks[kMarks] = {};

void Note(Mark m) {
    if (!g_marks[m]) g_marks[m] = benchsupport::Ticks();
}

HHOOK g_cbt[2] = {};  // the main thread's, and the one ProbeThread set
HWND g_window = nullptr;

// The windows watched: top-level ones from their creation, the window's children once set up.
constexpr int kMostWindows = 64;
struct Watched {
    HWND hwnd;
    WNDPROC original;
    std::int64_t created;
    bool top;
    bool painted;
};
Watched g_watched[kMostWindows];
int g_watchedCount = 0;

// The top-level windows' messages until the window's first paint has ended.
struct Handled {
    HWND hwnd;
    UINT msg;
    std::int64_t in, out;
};
constexpr int kMostMessages = 512;
Handled g_messages[kMostMessages];
int g_messageCount = 0;

void Print() {
    for (int m = 0; m < kMarks; ++m)
        if (g_marks[m]) std::printf("mark %s %lld\n", kNames[m], static_cast<long long>(g_marks[m]));
    for (int i = 0; i < g_messageCount; ++i) {
        const Handled& h = g_messages[i];
        if (h.hwnd == g_window)
            std::printf("message %04x %lld %lld\n", h.msg, static_cast<long long>(h.in), static_cast<long long>(h.out));
    }
    std::fflush(stdout);
}

Watched* Find(HWND hwnd) {
    for (int i = 0; i < g_watchedCount; ++i)
        if (g_watched[i].hwnd == hwnd) return &g_watched[i];
    return nullptr;
}

// Every window that shows on the screen has painted: the window, and each visible child
// that lies (partly) inside it (a child placed outside is never asked to paint).
bool AllPainted() {
    RECT window{};
    ::GetWindowRect(g_window, &window);
    for (int i = 0; i < g_watchedCount; ++i) {
        const Watched& w = g_watched[i];
        if (w.painted || !(w.hwnd == g_window || ::IsChild(g_window, w.hwnd)) || !::IsWindowVisible(w.hwnd)) continue;
        RECT r{}, common{};
        ::GetWindowRect(w.hwnd, &r);
        if (::IntersectRect(&common, &r, &window)) return false;
    }
    return true;
}

LRESULT CALLBACK Timed(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

void Watch(HWND hwnd, bool top) {
    if (Find(hwnd) || g_watchedCount == kMostWindows) return;
    Watched& w = g_watched[g_watchedCount++];
    w.hwnd = hwnd;
    w.created = benchsupport::Ticks();
    w.top = top;
    w.painted = false;
    w.original = reinterpret_cast<WNDPROC>(::SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Timed)));
}

BOOL CALLBACK WatchChild(HWND hwnd, LPARAM) {
    Watch(hwnd, false);
    return TRUE;
}

LRESULT CALLBACK Timed(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    Watched* w = Find(hwnd);
    if (!w) return ::DefWindowProcW(hwnd, msg, wp, lp);
    const WNDPROC original = w->original;
    const bool top_level = w->top;
    const bool shows = msg == WM_WINDOWPOSCHANGED && (reinterpret_cast<const WINDOWPOS*>(lp)->flags & SWP_SHOWWINDOW);
    if (shows && !g_window && top_level) {
        g_window = hwnd;
        g_marks[kCreated] = w->created;
        Note(kShown);
        for (HHOOK& hook : g_cbt)
            if (hook) ::UnhookWindowsHookEx(std::exchange(hook, nullptr));
    }
    const bool top = hwnd == g_window || (!g_window && top_level);
    if (msg == WM_INITDIALOG && top) Note(kInitBegins);
    if (msg == WM_PAINT && hwnd == g_window) Note(kPaintBegins);
    if (msg == WM_CLOSE && hwnd == g_window) Print();

    Handled* handled = nullptr;
    if (top_level && !g_marks[kPaintEnds] && g_messageCount < kMostMessages) {
        handled = &g_messages[g_messageCount++];
        *handled = {hwnd, msg, benchsupport::Ticks(), 0};
    }
    const LRESULT r = ::CallWindowProcW(original, hwnd, msg, wp, lp);
    if (handled) handled->out = benchsupport::Ticks();

    if (msg == WM_INITDIALOG && top) Note(kInitReturns);
    // Once set up (or shown), the children get the probe's procedure around their own.
    if ((msg == WM_INITDIALOG && top) || (shows && hwnd == g_window)) ::EnumChildWindows(hwnd, &WatchChild, 0);
    if (msg == WM_PAINT && (w = Find(hwnd)) != nullptr) {
        if (hwnd == g_window) Note(kPaintEnds);
        w->painted = true;
        if (g_marks[kPaintEnds] && AllPainted()) Note(kAllPainted);
    }
    return r;
}

LRESULT CALLBACK CbtHook(int code, WPARAM wp, LPARAM lp) {
    const LRESULT r = ::CallNextHookEx(nullptr, code, wp, lp);
    if (code == HCBT_CREATEWND && !(reinterpret_cast<CBT_CREATEWNDW*>(lp)->lpcs->style & WS_CHILD))
        Watch(reinterpret_cast<HWND>(wp), true);
    return r;
}

struct Probe {
    Probe() {
        Note(kRunTime);
        g_cbt[0] = ::SetWindowsHookExW(WH_CBT, &CbtHook, nullptr, ::GetCurrentThreadId());
    }
} g_probe;

}  // namespace

namespace benchsupport {

void ProbeThread(DWORD thread) {
    if (!g_cbt[1] && !g_window) g_cbt[1] = ::SetWindowsHookExW(WH_CBT, &CbtHook, nullptr, thread);
}

}  // namespace benchsupport
