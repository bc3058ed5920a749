#include "skin/rounded_bar.h"

namespace update_skin {
namespace {

PathSegment Line(float x1, float y1, float x2, float y2) {
    PathSegment s;
    s.kind = PathSegment::Kind::kLine;
    s.x1 = x1;
    s.y1 = y1;
    s.x2 = x2;
    s.y2 = y2;
    return s;
}

PathSegment Arc(float x, float y, float size, float start, float sweep) {
    PathSegment s;
    s.kind = PathSegment::Kind::kArc;
    s.x = x;
    s.y = y;
    s.size = size;
    s.start = start;
    s.sweep = sweep;
    return s;
}

// The outline between a left and a right edge, so that the fill's right edge is
// exactly the computed progress point.
RoundedOutline Outline(float left, float top, float right, float bottom, float r) {
    const float d = 2 * r;
    return {
        Line(left + r, top, right - r, top),       Arc(right - d, top, d, 270, 90),
        Line(right, top + r, right, bottom - r),   Arc(right - d, bottom - d, d, 0, 90),
        Line(right - r, bottom, left + r, bottom), Arc(left, bottom - d, d, 90, 90),
        Line(left, bottom - r, left, top + r),     Arc(left, top, d, 180, 90),
    };
}

}  // namespace

RoundedOutline RoundedRectOutline(float x, float y, float width, float height, float radius) {
    return Outline(x, y, x + width, y + height, radius);
}

RoundedBar ComputeRoundedBar(float x, float y, float width, float height, float radius, double fraction) {
    RoundedBar bar;
    bar.track = RoundedRectOutline(x, y, width, height, radius);
    bar.fill_right = x + static_cast<float>(static_cast<double>(width) * fraction);
    if (bar.fill_right - radius > x + radius) {
        bar.has_fill = true;
        bar.fill = Outline(x, y, bar.fill_right, y + height, radius);
    }
    return bar;
}

}  // namespace update_skin
