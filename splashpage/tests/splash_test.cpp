// splashpage.dll loaded by file name as the client loads it; the splash is a real window
// under Xvfb, read back by pixels from its own device context.

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <windows.h>

#include "testsupport/hash.h"
#include "testsupport/library.h"
#include "testsupport/window_capture.h"

namespace {

using testsupport::CaptureWindow;

struct Splash {
    testsupport::Library lib{L"splashpage.dll"};
    uintptr_t (*ShowDialog)() = lib.Get<uintptr_t (*)()>("ShowDialog");
    intptr_t (*CloseDialog)() = lib.Get<intptr_t (*)()>("CloseDialog");
};

// The splash thread's window once its initialisation has run (visible, statics placed).
// The limits are generous: under Wine a process's first window waits for Wine's desktop
// process, which can take 10-20 s on a loaded machine.
HWND WaitForSplashWindow(HANDLE thread, DWORD timeout_ms = 60000) {
    const DWORD tid = ::GetThreadId(thread);
    const DWORD start = ::GetTickCount();
    while (::GetTickCount() - start < timeout_ms) {
        HWND found = testsupport::FindVisibleThreadWindow(tid);
        RECT logo{};
        if (found && ::GetClientRect(::GetDlgItem(found, 1004), &logo) && logo.right == 140) return found;
        ::Sleep(20);
    }
    return nullptr;
}

bool ThreadEnds(HANDLE thread, DWORD timeout_ms = 60000) {
    return ::WaitForSingleObject(thread, timeout_ms) == WAIT_OBJECT_0;
}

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
    HANDLE thread = reinterpret_cast<HANDLE>(splash.ShowDialog());
    ASSERT_NE(thread, nullptr);
    EXPECT_NE(::GetThreadId(thread), ::GetCurrentThreadId());
    HWND hwnd = WaitForSplashWindow(thread);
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
    HRGN rgn = ::CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(::GetWindowRgn(hwnd, rgn), ERROR);
    RECT box{};
    ::GetRgnBox(rgn, &box);
    // GDI's rounded rectangles leave out the right and bottom edge: 599 x 399.
    EXPECT_EQ(box.right - box.left, 599);
    EXPECT_EQ(box.bottom - box.top, 399);
    EXPECT_FALSE(::PtInRegion(rgn, 0, 0));
    EXPECT_TRUE(::PtInRegion(rgn, 300, 0));
    EXPECT_TRUE(::PtInRegion(rgn, 2, 2));
    ::DeleteObject(rgn);

    // The first paint may take a moment on a loaded machine: wait for the night sky.
    testsupport::Image shot;
    for (int i = 0; i < 100; ++i) {
        shot = CaptureWindow(hwnd, true);
        if (shot.width == 600 && BrightPixels(shot, 0, 0, 200, 40) == 0) break;
        ::Sleep(50);
    }
    ::Sleep(300);  // a few animation ticks
    shot = CaptureWindow(hwnd, true);
    testsupport::SaveScreenshot(shot, L"splash");
    ASSERT_EQ(shot.width, 600);
    ASSERT_EQ(shot.height, 400);
    EXPECT_GT(BrightPixels(shot, 224, 201, 224 + 150, 201 + 39), 200) << "the white wordmark";
    EXPECT_GT(BrightPixels(shot, 203, 259, 420, 280), 40) << "the slogan";
    EXPECT_EQ(BrightPixels(shot, 0, 0, 200, 40), 0) << "the dark night sky";

    EXPECT_EQ(splash.CloseDialog(), 0);
    EXPECT_TRUE(ThreadEnds(thread)) << "the splash thread ends after WM_CLOSE";
    EXPECT_FALSE(::IsWindow(hwnd));
    EXPECT_EQ(splash.CloseDialog(), 0) << "a second close does nothing";
    DWORD code = 1;
    ::GetExitCodeThread(thread, &code);
    EXPECT_EQ(code, 0u);
    ::CloseHandle(thread);
}

TEST_F(SplashTest, CloseBeforeTheWindowExistsStillClosesIt) {
    HANDLE thread = reinterpret_cast<HANDLE>(splash.ShowDialog());
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(splash.CloseDialog(), 0);
    EXPECT_TRUE(ThreadEnds(thread)) << "the early close took effect once the window existed";
    ::CloseHandle(thread);
}

TEST_F(SplashTest, ASecondShowIsRefusedWhileOneShowsAndAllowedAfterItCloses) {
    HANDLE first = reinterpret_cast<HANDLE>(splash.ShowDialog());
    ASSERT_NE(first, nullptr);
    ASSERT_NE(WaitForSplashWindow(first), nullptr);
    EXPECT_EQ(splash.ShowDialog(), 0u);
    EXPECT_EQ(splash.CloseDialog(), 0);
    EXPECT_TRUE(ThreadEnds(first));

    HANDLE second = reinterpret_cast<HANDLE>(splash.ShowDialog());
    ASSERT_NE(second, nullptr);
    ASSERT_NE(WaitForSplashWindow(second), nullptr);
    EXPECT_EQ(splash.CloseDialog(), 0);
    EXPECT_TRUE(ThreadEnds(second));
    ::CloseHandle(first);
    ::CloseHandle(second);
}

TEST_F(SplashTest, LogoCyclesThroughThirtyFramesAndTheStatusTextChanges) {
    HANDLE thread = reinterpret_cast<HANDLE>(splash.ShowDialog());
    ASSERT_NE(thread, nullptr);
    HWND hwnd = WaitForSplashWindow(thread);
    ASSERT_NE(hwnd, nullptr);
    HWND logo = ::GetDlgItem(hwnd, 1004);
    HWND status = ::GetDlgItem(hwnd, 1005);
    ASSERT_NE(logo, nullptr);
    ASSERT_NE(status, nullptr);

    // Sample four times per 100 ms tick for well over one turn (3 s). A frame counts once
    // it was seen in two samples in a row: a capture taken while the splash thread is
    // blitting may catch a half-drawn control, and such a sample never repeats.
    ::Sleep(300);
    std::vector<uint64_t> samples;
    std::set<uint64_t> status_seen;
    const DWORD start = ::GetTickCount();
    while (::GetTickCount() - start < 4500) {
        const auto img = CaptureWindow(logo, true);
        ASSERT_EQ(img.width, 140);
        samples.push_back(Fingerprint(img));
        if (samples.size() < 2 || samples.back() != samples[samples.size() - 2]) {
            static int saved = 0;
            if (saved < 40) testsupport::SaveScreenshot(img, L"splash-logo-" + std::to_wstring(saved++));
        }
        status_seen.insert(Fingerprint(CaptureWindow(status, true)));
        ::Sleep(25);
    }
    std::vector<uint64_t> frames;  // stable frames in the order shown
    for (size_t i = 1; i < samples.size(); ++i)
        if (samples[i] == samples[i - 1] && (frames.empty() || frames.back() != samples[i])) frames.push_back(samples[i]);
    const std::set<uint64_t> distinct(frames.begin(), frames.end());
    EXPECT_GE(distinct.size(), 20u) << "the logo animates";
    EXPECT_LE(distinct.size(), 30u) << "only the 30 frames 169..198 are shown (never 199)";
    EXPECT_GT(frames.size(), distinct.size()) << "after 198 the animation starts again at 169";
    EXPECT_GE(status_seen.size(), 3u) << "the trailing dots cycle";

    EXPECT_EQ(splash.CloseDialog(), 0);
    EXPECT_TRUE(ThreadEnds(thread));
    ::CloseHandle(thread);
}

}  // namespace
