// The splash registry's decisions, on its own: which start is refused, what an early
// CloseDialog and a failed thread start leave behind.

#include <gtest/gtest.h>
#include <windows.h>

#include "splash_registry.h"

namespace {

using splashpage::SplashRegistry;

TEST(SplashRegistry, AFailedThreadStartLeavesShowDialogAbleToStartAgain) {
    SplashRegistry registry;
    const auto id = registry.BeginStart();
    ASSERT_NE(id, 0u);
    EXPECT_EQ(registry.BeginStart(), 0u) << "refused while one is starting";
    registry.AbortStart(id);  // no thread could be created
    EXPECT_EQ(registry.Close(), 0) << "nothing to close";
    EXPECT_NE(registry.BeginStart(), 0u) << "the next ShowDialog starts a splash";
}

TEST(SplashRegistry, AnEarlyCloseEndsTheSplashBeforeItIsShown) {
    SplashRegistry registry;
    const auto id = registry.BeginStart();
    ASSERT_NE(id, 0u);
    EXPECT_EQ(registry.Close(), 0) << "remembered, nothing to send yet";
    HWND window = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(registry.WindowCreated(id, window)) << "the splash must end unshown";
    EXPECT_EQ(registry.Close(), 0);
    registry.ThreadEnded(id);

    // The next splash is registered when its window exists, and a close reaches it.
    const auto next = registry.BeginStart();
    ASSERT_NE(next, 0u);
    EXPECT_TRUE(registry.WindowCreated(next, window));
    EXPECT_EQ(registry.BeginStart(), 0u) << "refused while one shows";
    EXPECT_EQ(registry.Close(), 0);  // a STATIC answers WM_CLOSE with 0 and stays
    EXPECT_EQ(registry.Close(), 0) << "a second close has nothing to act on";
    registry.WindowGone(next, window);
    registry.ThreadEnded(next);
    EXPECT_NE(registry.BeginStart(), 0u);
    ::DestroyWindow(window);
}

}  // namespace
