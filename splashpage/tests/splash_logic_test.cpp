#include "splash_logic.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

TEST(SplashFrames, TurnsThroughThirtyFramesAndNeverShowsTheRestFrame) {
    int id = splash::kFirstFrame;  // m_nFrameId's initial value
    std::vector<int> shown;
    for (int paint = 0; paint < 61; ++paint) {
        shown.push_back(id);
        id = splash::NextFrameId(id);
    }
    for (int paint = 0; paint < 61; ++paint) {
        EXPECT_EQ(shown[paint], 169 + paint % 30) << "paint " << paint;
    }
    EXPECT_EQ(splash::NextFrameId(198), 169);
    EXPECT_EQ(splash::NextFrameId(197), 198);
    EXPECT_EQ(splash::kFrameCount, 30);
}

// Runs of (dots, paints) over 60 paints from a fresh static.
TEST(SplashStatus, DotsCycleEightThenSevenPaintsPerDot) {
    int tick = 0;  // m_nTextTick's initial value
    std::vector<std::pair<std::wstring, int>> runs;
    for (int paint = 0; paint < 60; ++paint) {
        const auto s = splash::StatusTextForTick(tick);
        tick = s.next_tick;
        if (!runs.empty() && runs.back().first == s.text) {
            ++runs.back().second;
        } else {
            runs.emplace_back(std::wstring(s.text), 1);
        }
    }
    const std::wstring one = L"正在启动.", two = L"正在启动..", three = L"正在启动...", none = L"正在启动";
    const std::vector<std::pair<std::wstring, int>> expected = {
        {one, 8},   {two, 7},  {three, 7}, {none, 1}, {one, 7},   {two, 7},
        {three, 7}, {none, 1}, {one, 7},   {two, 7},  {three, 1},
    };
    EXPECT_EQ(runs, expected);
}

TEST(SplashStatus, TickBoundaries) {
    struct Case {
        int tick;
        const wchar_t* text;
        int next;
    };
    const Case cases[] = {
        {0, L"正在启动.", 1},     {7, L"正在启动.", 8},     {8, L"正在启动..", 9}, {14, L"正在启动..", 15},
        {15, L"正在启动...", 16}, {21, L"正在启动...", 22}, {22, L"正在启动", 1},  {28, L"正在启动", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tick);
        const auto s = splash::StatusTextForTick(c.tick);
        EXPECT_EQ(s.text, c.text);
        EXPECT_EQ(s.next_tick, c.next);
    }
}

TEST(SplashTexts, SloganSpacingAndBullet) {
    // Two spaces between neighbours, one between 戏 and 大; the dot is U+2022.
    EXPECT_EQ(splash::kSlogan, L"语  音  开  黑  \u2022  游  戏 大  神");
}

}  // namespace
