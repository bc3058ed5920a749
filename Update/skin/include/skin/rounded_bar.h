#pragma once
// Geometry of DrawRoundedBar: a rounded track and, over it, a rounded fill up to
// the progress point.
//
// The Windows side builds one Gdiplus::GraphicsPath (FillModeAlternate) per
// RoundedOutline, adding the eight segments in order (AddLine for a line,
// AddArc for an arc), and fills the track path with the track colour, then, when
// `has_fill` is set, the fill path with the fill colour:
//
//     const auto bar = update_skin::ComputeRoundedBar(x, y, w, h, r, fraction);
//     FillOutline(g, bar.track, trackColour);
//     if (bar.has_fill) FillOutline(g, bar.fill, fillColour);

#include <array>

namespace update_skin {

struct PathSegment {
    enum class Kind { kLine, kArc };
    Kind kind = Kind::kLine;
    // kLine: from (x1, y1) to (x2, y2).
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    // kArc: the ellipse's bounding square (x, y, size, size), start angle and
    // sweep in degrees, clockwise from the positive x axis as GDI+ counts them.
    float x = 0, y = 0, size = 0, start = 0, sweep = 0;
};

// Four lines and four quarter arcs: top edge, top-right corner, right edge,
// bottom-right corner, bottom edge, bottom-left corner, left edge, top-left corner.
using RoundedOutline = std::array<PathSegment, 8>;

RoundedOutline RoundedRectOutline(float x, float y, float width, float height, float radius);

struct RoundedBar {
    RoundedOutline track;
    bool has_fill = false;  // false when the fill is not wider than two radii
    float fill_right = 0;   // x + width * fraction, in float as the bar computes it
    RoundedOutline fill;    // valid only when has_fill
};

// right = x + width * fraction (width as float times the double fraction, rounded
// to float). The fill is drawn only when right - radius > x + radius, strictly: a
// fill no wider than the two corner radii is left out, the track alone shows.
RoundedBar ComputeRoundedBar(float x, float y, float width, float height, float radius, double fraction);

}  // namespace update_skin
