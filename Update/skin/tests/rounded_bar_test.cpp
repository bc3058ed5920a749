#include "skin/rounded_bar.h"

#include <gtest/gtest.h>

namespace {

using update_skin::ComputeRoundedBar;
using update_skin::PathSegment;
using Kind = PathSegment::Kind;

void ExpectLine(const PathSegment& s, float x1, float y1, float x2, float y2) {
    EXPECT_EQ(s.kind, Kind::kLine);
    EXPECT_FLOAT_EQ(s.x1, x1);
    EXPECT_FLOAT_EQ(s.y1, y1);
    EXPECT_FLOAT_EQ(s.x2, x2);
    EXPECT_FLOAT_EQ(s.y2, y2);
}

void ExpectArc(const PathSegment& s, float x, float y, float size, float start) {
    EXPECT_EQ(s.kind, Kind::kArc);
    EXPECT_FLOAT_EQ(s.x, x);
    EXPECT_FLOAT_EQ(s.y, y);
    EXPECT_FLOAT_EQ(s.size, size);
    EXPECT_FLOAT_EQ(s.start, start);
    EXPECT_FLOAT_EQ(s.sweep, 90);
}

// The outline of a bar between left and right at the progress control's place
// (y = 40, the indicator's height; 18 high; radius 9).
void ExpectOutline(const update_skin::RoundedOutline& o, float left, float right) {
    const float top = 40, bottom = 58;
    ExpectLine(o[0], left + 9, top, right - 9, top);
    ExpectArc(o[1], right - 18, top, 18, 270);
    ExpectLine(o[2], right, top + 9, right, bottom - 9);
    ExpectArc(o[3], right - 18, bottom - 18, 18, 0);
    ExpectLine(o[4], right - 9, bottom, left + 9, bottom);
    ExpectArc(o[5], left, bottom - 18, 18, 90);
    ExpectLine(o[6], left, bottom - 9, left, top + 9);
    ExpectArc(o[7], left, top, 18, 180);
}

TEST(RoundedBar, TrackIsFourLinesAndFourQuarterArcsInOrder) {
    const auto bar = ComputeRoundedBar(0, 40, 360, 18, 9, 0.42);
    ExpectOutline(bar.track, 0, 360);
}

TEST(RoundedBar, FillEndsAtTheProgressPointWithItsOwnCorners) {
    struct Case {
        double fraction;
        bool has_fill;
        float right;
    };
    const Case cases[] = {
        {0.0, false, 0},          {5 / 100.0, false, 18},  // 18 px: right - 9 == 0 + 9, not strictly more
        {6 / 100.0, true, 21.6f},                          // the first percent that shows white
        {0.42, true, 151.2f},     {1.0, true, 360},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fraction);
        const auto bar = ComputeRoundedBar(0, 40, 360, 18, 9, c.fraction);
        EXPECT_EQ(bar.has_fill, c.has_fill);
        EXPECT_FLOAT_EQ(bar.fill_right, c.right);
        if (c.has_fill) {
            ExpectOutline(bar.fill, 0, c.right);
        }
    }
}

TEST(RoundedBar, ThresholdIsRelativeToTheBarsLeftEdge) {
    // At x = 100 a fill of exactly two radii (18 px) is still left out, 18.5 px is drawn.
    EXPECT_FALSE(ComputeRoundedBar(100, 40, 100, 18, 9, 0.18).has_fill);
    EXPECT_TRUE(ComputeRoundedBar(100, 40, 100, 18, 9, 0.185).has_fill);
}

}  // namespace
