#include "skin/progress_layout.h"

#include <gtest/gtest.h>

#include "skin/rounded_bar.h"

namespace {

using update_skin::ComputeProgressPaint;
using update_skin::Point;
using update_skin::Rect;

// The updater's control: 360 x 120, boat 45 x 40.
constexpr int kW = 360, kIw = 45, kIh = 40;

TEST(ProgressPaint, IndicatorBarAndTextAtTheTabledPositions) {
    struct Case {
        int pos;
        int indicator_x;  // right edge of the boat at the progress point
        bool white_fill;
        const wchar_t* text;
        Point text_origin;
    };
    const Case cases[] = {
        {0, -45, false, L"0%", {170, 68}},   // boat wholly left of the control
        {1, -41, false, L"1%", {170, 68}},   // 3.6 - 45 = -41.4 truncates toward zero
        {5, -27, false, L"5%", {170, 68}},   // 18 px of fill: track only
        {6, -23, true, L"6%", {170, 68}},    // 21.6 px of fill: white shows
        {42, 106, true, L"42%", {170, 68}},  // 151.2 - 45
        {99, 311, true, L"99%", {170, 68}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pos);
        const auto p = ComputeProgressPaint(c.pos, 0, 100, kW, kIw, kIh, L"caption");
        EXPECT_EQ(p.indicator, (Point{c.indicator_x, 0}));
        EXPECT_EQ(p.bar, (Rect{0, 40, 360, 18}));
        EXPECT_TRUE(p.draw_text);
        EXPECT_EQ(p.text, c.text);
        EXPECT_EQ(p.text_origin, c.text_origin);
        const auto bar = update_skin::ComputeRoundedBar(0, 40, 360, 18, update_skin::kBarRadius, p.fraction);
        EXPECT_EQ(bar.has_fill, c.white_fill);
    }
}

TEST(ProgressPaint, AtHundredTheCaptionReplacesThePercentage) {
    const auto p = ComputeProgressPaint(100, 0, 100, kW, kIw, kIh, L"正在安装程序...");
    EXPECT_EQ(p.indicator, (Point{315, 0}));
    EXPECT_TRUE(p.draw_text);
    EXPECT_EQ(p.text, L"正在安装程序...");
    EXPECT_EQ(p.text_origin, (Point{90, 68}));

    const auto empty = ComputeProgressPaint(100, 0, 100, kW, kIw, kIh, L"");
    EXPECT_FALSE(empty.draw_text);  // nothing written under the full bar yet

    // The rule is on the position, not the fraction: 100 in 0..200 is a caption.
    EXPECT_EQ(ComputeProgressPaint(100, 0, 200, kW, kIw, kIh, L"c").text, L"c");
}

TEST(ProgressPaint, OtherRangesSizesAndAMissingIndicator) {
    // 50 in 0..200 is a quarter; an odd width halves toward zero (361 / 2 = 180).
    const auto p = ComputeProgressPaint(50, 0, 200, 361, kIw, kIh, L"");
    EXPECT_DOUBLE_EQ(p.fraction, 0.25);
    EXPECT_EQ(p.indicator.x, 45);  // trunc(90.25 - 45)
    EXPECT_EQ(p.text_origin, (Point{170, 68}));
    // No indicator picture (0 x 0): the bar moves up to the top, the text with it.
    const auto bare = ComputeProgressPaint(42, 0, 100, kW, 0, 0, L"");
    EXPECT_EQ(bare.bar, (Rect{0, 0, 360, 18}));
    EXPECT_EQ(bare.text_origin, (Point{170, 28}));
    // An empty range shows no progress rather than dividing by zero.
    EXPECT_DOUBLE_EQ(update_skin::ProgressFraction(7, 5, 5), 0.0);
    EXPECT_EQ(ComputeProgressPaint(0, 0, 0, kW, kIw, kIh, L"").indicator.x, -45);
}

TEST(InstallingAnimation, StepsCycleThroughOneTwoThreeDots) {
    int step = update_skin::kFirstInstallingStep;
    const wchar_t* expected[] = {L"正在安装程序...", L"正在安装程序.", L"正在安装程序..", L"正在安装程序...",
                                 L"正在安装程序."};
    for (const wchar_t* caption : expected) {
        const auto next = update_skin::NextInstallingStep(step);
        ASSERT_TRUE(next.valid);
        EXPECT_EQ(next.caption, caption);
        step = next.next_step;
    }
    EXPECT_EQ(step, 2);
    for (int bad : {0, 4, -1}) {
        const auto next = update_skin::NextInstallingStep(bad);
        EXPECT_FALSE(next.valid);
        EXPECT_EQ(next.next_step, bad);
    }
    EXPECT_EQ(update_skin::kTimerInstalling, 1u);
    EXPECT_EQ(update_skin::kTimerInstallingPeriodMs, 1000u);
}

}  // namespace
