#pragma once
// Plain geometry types of the skin logic. No Windows here: the Windows drawing
// code converts these to RECT / Gdiplus::Rect / Gdiplus::RectF where it draws.

#include <cstdint>

namespace update_skin {

struct Point {
    int x = 0;
    int y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

// Top-left plus size, like Gdiplus::Rect and MoveWindow's arguments.
struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
};

// Left, top, right, bottom, like a Win32 RECT (right and bottom exclusive).
struct Edges {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    friend bool operator==(const Edges&, const Edges&) = default;
};

// ARGB colour as Gdiplus::Color takes it (0xAARRGGBB).
using Argb = std::uint32_t;

}  // namespace update_skin
