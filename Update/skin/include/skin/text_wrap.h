#pragma once
// CxStatic's text layout: draw-text flags from the static's style, the split into
// lines, and where each line goes. The Windows DrawItem passes a text-extent
// function over its memory DC (GetTextExtentPoint32W with m_font selected) and
// then only draws: for each line i, DrawTextW(line[i], rects[i], flags).
//
//     const auto flags = update_skin::DrawTextFlagsForStyle(m_dwStyle, text);
//     const auto lines = update_skin::WrapLines(text, rc.right - rc.left, m_bMultiLine,
//                                              [&](std::wstring_view s) { return ExtentOf(dc, s); });
//     const auto rects = update_skin::LineRects(rc, lines.size(), tm.tmHeight, m_dwStyle);

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "skin/geometry.h"

namespace update_skin {

// Static-control styles and DrawText flags used here (the Windows values; this
// header includes no Windows header).
namespace style {
inline constexpr std::uint32_t kCenter = 0x0001;        // SS_CENTER
inline constexpr std::uint32_t kRight = 0x0002;         // SS_RIGHT
inline constexpr std::uint32_t kOwnerDraw = 0x000D;     // SS_OWNERDRAW
inline constexpr std::uint32_t kTypeMask = 0x001F;      // SS_TYPEMASK
inline constexpr std::uint32_t kNoPrefix = 0x0080;      // SS_NOPREFIX
inline constexpr std::uint32_t kCenterImage = 0x0200;   // SS_CENTERIMAGE
inline constexpr std::uint32_t kEndEllipsis = 0x4000;   // SS_ENDELLIPSIS
inline constexpr std::uint32_t kPathEllipsis = 0x8000;  // SS_PATHELLIPSIS
inline constexpr std::uint32_t kEllipsisMask = 0xC000;  // SS_ELLIPSISMASK
}  // namespace style

namespace dt {
inline constexpr std::uint32_t kCenter = 0x0001;         // DT_CENTER
inline constexpr std::uint32_t kRight = 0x0002;          // DT_RIGHT
inline constexpr std::uint32_t kExpandTabs = 0x0040;     // DT_EXPANDTABS
inline constexpr std::uint32_t kNoPrefix = 0x0800;       // DT_NOPREFIX
inline constexpr std::uint32_t kPathEllipsis = 0x4000;   // DT_PATH_ELLIPSIS
inline constexpr std::uint32_t kEndEllipsis = 0x8000;    // DT_END_ELLIPSIS
inline constexpr std::uint32_t kWordEllipsis = 0x40000;  // DT_WORD_ELLIPSIS
}  // namespace dt

// The style the control gets when subclassed: its type bits become owner-draw.
constexpr std::uint32_t OwnerDrawStyle(std::uint32_t style) { return (style & ~style::kTypeMask) | style::kOwnerDraw; }

// SS_CENTER -> DT_CENTER, SS_RIGHT -> DT_RIGHT, SS_NOPREFIX -> DT_NOPREFIX; any
// ellipsis bit -> DT_WORD_ELLIPSIS, plus SS_ENDELLIPSIS -> DT_END_ELLIPSIS and
// SS_PATHELLIPSIS -> DT_PATH_ELLIPSIS; a tab anywhere in the text -> DT_EXPANDTABS.
// `style` is the style as it was before subclassing (m_dwStyle); bits are tested
// one by one.
std::uint32_t DrawTextFlagsForStyle(std::uint32_t style, std::wstring_view text);

// Width in pixels of a piece of text in the control's font.
using TextExtentFn = std::function<int(std::wstring_view)>;

// Splits `text` into the lines the control draws in a rectangle `width` pixels
// wide. Not multi-line: the whole text is one line. Otherwise, growing a
// candidate one character at a time from the start of the remaining text:
//  - a CR LF or LF CR pair ends a line (the pair itself is dropped); a lone CR or
//    LF, or the same one twice, breaks nothing and stays in the line;
//  - when the candidate gets wider than `width`, the part that fitted is cut at
//    its last space (the space dropped) if it has one and does not end with one;
//    otherwise it becomes the line as it is (a trailing space included);
//  - what is left at the end is the last line.
// A first character that alone is wider than the rectangle becomes a line by
// itself, so that the remaining text always gets shorter.
std::vector<std::wstring> WrapLines(std::wstring_view text, int width, bool multi_line, const TextExtentFn& extent);

// The rectangle of each line inside `rc`: full width, one line height apart. With
// SS_CENTERIMAGE in `style` the block starts s / 2 below rc.top, where
// s = rc.bottom - lines * line_height - rc.top (integer division; s may be
// negative when the lines do not fit). Each line's rectangle reaches to rc.bottom.
std::vector<Edges> LineRects(const Edges& rc, std::size_t lines, int line_height, std::uint32_t style);

// A dropped file is taken as the background only when the part of its name after
// the last dot is "bmp" in any letter case.
bool IsBitmapFileName(std::wstring_view path);

}  // namespace update_skin
