#include "animation.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

TEST(SplashAnimation, LogoFramesRunFrom169To198AndNeverShow199) {
    int frame = splashpage::kFirstLogoFrame;
    std::vector<int> shown;
    for (int paint = 0; paint < 65; ++paint) {
        shown.push_back(frame);
        frame = splashpage::NextLogoFrame(frame);
    }
    for (size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(shown[i], 169 + static_cast<int>(i % 30)) << i;
    EXPECT_EQ(splashpage::NextLogoFrame(198), 169);
}

TEST(SplashAnimation, StatusTextHoldsOneDotFor8PaintsFirstThen7) {
    // Count how many paints in a row show each text over 60 ticks.
    int tick = 0;
    std::vector<std::pair<std::wstring, int>> runs;
    for (int paint = 0; paint < 60; ++paint) {
        const auto step = splashpage::StatusTextStep(tick);
        tick = step.next_tick;
        if (runs.empty() || runs.back().first != step.text)
            runs.emplace_back(std::wstring(step.text), 1);
        else
            ++runs.back().second;
    }
    const std::vector<std::pair<std::wstring, int>> expected = {
        {L"正在启动.", 8}, {L"正在启动..", 7}, {L"正在启动...", 7}, {L"正在启动", 1},
        {L"正在启动.", 7}, {L"正在启动..", 7}, {L"正在启动...", 7}, {L"正在启动", 1},
        {L"正在启动.", 7}, {L"正在启动..", 7}, {L"正在启动...", 1},
    };
    EXPECT_EQ(runs, expected);
}

}  // namespace
