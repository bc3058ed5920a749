// splashpage.dll loaded by file name as the client loads it; the splash is a real window
// under Xvfb, read back by pixels from its own device context.

#include <atomic>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <windows.h>

#include "resource.h"
#include "testsupport/hash.h"
#include "testsupport/library.h"
#include "testsupport/wait.h"
#include "testsupport/window_capture.h"
#include "wincore/unique_resource.h"

namespace {

using testsupport::CaptureWindow;

struct Splash {
    testsupport::Library lib{L"splashpage.dll"};
    uintptr_t (*ShowDialog)() = lib.Get<uintptr_t (*)()>("ShowDialog");
    intptr_t (*CloseDialog)() = lib.Get<intptr_t (*)()>("CloseDialog");
};

// The splash thread's window once its initialisation has run (visible, statics placed).
// The limit is generous: under Wine a process's first window waits for Wine's desktop
// process, which can take seconds on a loaded machine.
HWND WaitForSplashWindow(HANDLE thread, unsigned timeout_ms = 60000) {
    const DWORD tid = ::GetThreadId(thread);
    HWND found = nullptr;
    testsupport::WaitUntil(
        [&] {
            found = testsupport::FindVisibleThreadWindow(tid);
            RECT logo{};
            return found && ::GetClientRect(::GetDlgItem(found, IDC_FRAMES), &logo) && logo.right == 140;
        },
        timeout_ms, 20);
    return found;
}

bool ThreadEnds(HANDLE thread, DWORD timeout_ms = 60000) {
    return ::WaitForSingleObject(thread, timeout_ms) == WAIT_OBJECT_0;
}

// What one splash thread's windows are sent, seen through a hook on that thread: its
// dialog's initialisation, and any top-level window being shown. (Installed right after
// ShowDialog returns, long before the new thread has made its window; the count of
// initialisations proves it was in time.)
class SplashThreadWatch {
public:
    explicit SplashThreadWatch(HANDLE thread) {
        s_inits = 0;
        s_shows = 0;
        m_hook = ::SetWindowsHookExW(WH_CALLWNDPROC, &SplashThreadWatch::Proc, nullptr, ::GetThreadId(thread));
    }
    ~SplashThreadWatch() {
        if (m_hook) ::UnhookWindowsHookEx(m_hook);
    }
    bool Installed() const { return m_hook != nullptr; }
    int Inits() const { return s_inits; }
    int Shows() const { return s_shows; }

private:
    static LRESULT CALLBACK Proc(int code, WPARAM wp, LPARAM lp) {
        const auto* m = reinterpret_cast<const CWPSTRUCT*>(lp);
        if (code == HC_ACTION && m) {
            const bool top = !(::GetWindowLongPtrW(m->hwnd, GWL_STYLE) & WS_CHILD);
            if (m->message == WM_INITDIALOG) ++s_inits;
            if (top && m->message == WM_SHOWWINDOW && m->wParam) ++s_shows;
            if (top && m->message == WM_WINDOWPOSCHANGING &&
                (reinterpret_cast<const WINDOWPOS*>(m->lParam)->flags & SWP_SHOWWINDOW))
                ++s_shows;
        }
        return ::CallNextHookEx(nullptr, code, wp, lp);
    }
    static inline std::atomic<int> s_inits{0};
    static inline std::atomic<int> s_shows{0};
    HHOOK m_hook = nullptr;
};

uint64_t Fingerprint(const testsupport::Image& img) {
    return testsupport::Fnv1a(img.pixels.data(), img.pixels.size() * sizeof(img.pixels[0]));
}

// Bright, almost white pixels inside a rectangle of an image.
int BrightPixels(const testsupport::Image& img, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const auto c = img.At(x, y);
            n += testsupport::Red(c) > 200 && testsupport::Green(c) > 200 && testsupport::Blue(c) > 200;
        }
    return n;
}

class SplashTest : public ::testing::Test {
protected:
    Splash splash;
};

TEST_F(SplashTest, ShowsATopmostCentredToolWindowOnItsOwnThreadAndCloses) {
    EXPECT_EQ(splash.CloseDialog(), 0) << "nothing to close yet";
    const wincore::UniqueHandle thread(reinterpret_cast<HANDLE>(splash.ShowDialog()));
    ASSERT_NE(thread.get(), nullptr);
    EXPECT_NE(::GetThreadId(thread.get()), ::GetCurrentThreadId());
    HWND hwnd = WaitForSplashWindow(thread.get());
    ASSERT_NE(hwnd, nullptr);

    RECT r{};
    ::GetWindowRect(hwnd, &r);
    const int x = (::GetSystemMetrics(SM_CXSCREEN) - 600) / 2;
    const int y = (::GetSystemMetrics(SM_CYSCREEN) - 400) / 2;
    EXPECT_EQ(r.left, x);
    EXPECT_EQ(r.top, y);
    EXPECT_EQ(r.right - r.left, 600);
    EXPECT_EQ(r.bottom - r.top, 400);

    const LONG_PTR ex = ::GetWindowLongPtrW(hwnd, GWL_EXSTYLE);
    EXPECT_TRUE(ex & WS_EX_TOPMOST);
    EXPECT_TRUE(ex & WS_EX_TOOLWINDOW) << "no taskbar button";
    EXPECT_FALSE(ex & WS_EX_APPWINDOW);
    EXPECT_FALSE(::GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_CAPTION);
    EXPECT_EQ(::GetWindow(hwnd, GW_OWNER), nullptr);

    // Rounded corners: the region leaves out the outermost corner pixels only.
    const wincore::UniqueHRgn region(::CreateRectRgn(0, 0, 0, 0));
    const HRGN rgn = region.get();
    ASSERT_NE(::GetWindowRgn(hwnd, rgn), ERROR);
    RECT box{};
    ::GetRgnBox(rgn, &box);
    // GDI's rounded rectangles leave out the right and bottom edge: 599 x 399.
    EXPECT_EQ(box.right - box.left, 599);
    EXPECT_EQ(box.bottom - box.top, 399);
    EXPECT_FALSE(::PtInRegion(rgn, 0, 0));
    EXPECT_TRUE(::PtInRegion(rgn, 300, 0));
    EXPECT_TRUE(::PtInRegion(rgn, 2, 2));

    // The window is painted before it is registered; wait for a few animation ticks
    // (the logo changes) so the capture shows a running splash.
    testsupport::Image shot;
    const uint64_t first_logo = Fingerprint(CaptureWindow(::GetDlgItem(hwnd, IDC_FRAMES), true));
    EXPECT_TRUE(testsupport::WaitUntil(
        [&] { return Fingerprint(CaptureWindow(::GetDlgItem(hwnd, IDC_FRAMES), true)) != first_logo; }, 10000, 20))
        << "the logo animates";
    shot = CaptureWindow(hwnd, true);
    testsupport::SaveScreenshot(shot, L"splash");
    ASSERT_EQ(shot.width, 600);
    ASSERT_EQ(shot.height, 400);
    EXPECT_GT(BrightPixels(shot, 224, 201, 224 + 150, 201 + 39), 200) << "the white wordmark";
    EXPECT_GT(BrightPixels(shot, 203, 259, 420, 280), 40) << "the slogan";
    EXPECT_EQ(BrightPixels(shot, 0, 0, 200, 40), 0) << "the dark night sky";

    EXPECT_EQ(splash.CloseDialog(), 0);
    EXPECT_TRUE(ThreadEnds(thread.get())) << "the splash thread ends after WM_CLOSE";
    EXPECT_FALSE(::IsWindow(hwnd));
    EXPECT_EQ(splash.CloseDialog(), 0) << "a second close does nothing";
    DWORD code = 1;
    ::GetExitCodeThread(thread.get(), &code);
    EXPECT_EQ(code, 0u);
}

TEST_F(SplashTest, CloseBeforeTheWindowExistsEndsTheSplashWithoutShowingIt) {
    // The watch sees a splash shown in the usual way.
    {
        const wincore::UniqueHandle thread(reinterpret_cast<HANDLE>(splash.ShowDialog()));
        ASSERT_NE(thread.get(), nullptr);
        SplashThreadWatch watch(thread.get());
        ASSERT_TRUE(watch.Installed());
        ASSERT_NE(WaitForSplashWindow(thread.get()), nullptr);
        EXPECT_EQ(watch.Inits(), 1);
        EXPECT_GE(watch.Shows(), 1);
        EXPECT_EQ(splash.CloseDialog(), 0);
        EXPECT_TRUE(ThreadEnds(thread.get()));
    }
    // A close that comes before the window exists: the splash ends and was never shown
    // (not even unpainted, for a moment).
    {
        const wincore::UniqueHandle thread(reinterpret_cast<HANDLE>(splash.ShowDialog()));
        ASSERT_NE(thread.get(), nullptr);
        SplashThreadWatch watch(thread.get());
        ASSERT_TRUE(watch.Installed());
        EXPECT_EQ(splash.CloseDialog(), 0);
        EXPECT_TRUE(ThreadEnds(thread.get())) << "the early close took effect once the window existed";
        ASSERT_EQ(watch.Inits(), 1) << "the watch was in place before the window existed";
        EXPECT_EQ(watch.Shows(), 0) << "no splash window was shown";
    }
    // And ShowDialog starts a splash again afterwards.
    const wincore::UniqueHandle again(reinterpret_cast<HANDLE>(splash.ShowDialog()));
    ASSERT_NE(again.get(), nullptr);
    ASSERT_NE(WaitForSplashWindow(again.get()), nullptr);
    EXPECT_EQ(splash.CloseDialog(), 0);
    EXPECT_TRUE(ThreadEnds(again.get()));
}

TEST_F(SplashTest, ASecondShowIsRefusedWhileOneShowsAndAllowedAfterItCloses) {
    const wincore::UniqueHandle first(reinterpret_cast<HANDLE>(splash.ShowDialog()));
    ASSERT_NE(first.get(), nullptr);
    ASSERT_NE(WaitForSplashWindow(first.get()), nullptr);
    EXPECT_EQ(splash.ShowDialog(), 0u);
    EXPECT_EQ(splash.CloseDialog(), 0);
    EXPECT_TRUE(ThreadEnds(first.get()));

    const wincore::UniqueHandle second(reinterpret_cast<HANDLE>(splash.ShowDialog()));
    ASSERT_NE(second.get(), nullptr);
    ASSERT_NE(WaitForSplashWindow(second.get()), nullptr);
    EXPECT_EQ(splash.CloseDialog(), 0);
    EXPECT_TRUE(ThreadEnds(second.get()));
}

TEST_F(SplashTest, LogoCyclesThroughThirtyFramesAndTheStatusTextChanges) {
    const wincore::UniqueHandle thread(reinterpret_cast<HANDLE>(splash.ShowDialog()));
    ASSERT_NE(thread.get(), nullptr);
    HWND hwnd = WaitForSplashWindow(thread.get());
    ASSERT_NE(hwnd, nullptr);
    HWND logo = ::GetDlgItem(hwnd, IDC_FRAMES);
    HWND status = ::GetDlgItem(hwnd, IDC_STATUS);
    ASSERT_NE(logo, nullptr);
    ASSERT_NE(status, nullptr);

    // Sample about four times per 100 ms tick until the logo has come round to a frame
    // seen before (one turn is 3 s) and the dots have changed twice. A frame counts once
    // it was seen in two samples in a row: a capture taken while the splash thread is
    // blitting may catch a half-drawn control, and such a sample never repeats.
    // Start with the animation running: before the statics' first paint their area may
    // still show the dialog's own background.
    const uint64_t first = Fingerprint(CaptureWindow(logo, true));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return Fingerprint(CaptureWindow(logo, true)) != first; }, 10000, 20));
    std::vector<uint64_t> samples;
    std::vector<uint64_t> frames;  // stable frames in the order shown
    std::set<uint64_t> distinct;
    std::set<uint64_t> status_seen;
    int saved = 0;
    const auto came_round = [&] {
        const auto img = CaptureWindow(logo, true);
        if (img.width != 140) return true;  // reported below
        samples.push_back(Fingerprint(img));
        const size_t n = samples.size();
        if (saved < 40 && (n < 2 || samples[n - 1] != samples[n - 2]))
            testsupport::SaveScreenshot(img, L"splash-logo-" + std::to_wstring(saved++));
        if (n >= 2 && samples[n - 1] == samples[n - 2] && (frames.empty() || frames.back() != samples[n - 1])) {
            frames.push_back(samples[n - 1]);
            distinct.insert(samples[n - 1]);
        }
        status_seen.insert(Fingerprint(CaptureWindow(status, true)));
        return distinct.size() >= 20 && frames.size() > distinct.size() && status_seen.size() >= 3;
    };
    EXPECT_TRUE(testsupport::WaitUntil(came_round, 30000, 25)) << "the animation came round within 30 s";
    ASSERT_EQ(CaptureWindow(logo, true).width, 140);
    EXPECT_GE(distinct.size(), 20u) << "the logo animates";
    EXPECT_LE(distinct.size(), 30u) << "only the 30 frames 169..198 are shown (never 199)";
    EXPECT_GT(frames.size(), distinct.size()) << "after 198 the animation starts again at 169";
    EXPECT_GE(status_seen.size(), 3u) << "the trailing dots cycle";

    EXPECT_EQ(splash.CloseDialog(), 0);
    EXPECT_TRUE(ThreadEnds(thread.get()));
}

}  // namespace
