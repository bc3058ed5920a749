#include "skin/text_wrap.h"

namespace update_skin {
namespace {

constexpr wchar_t kCr = L'\r';
constexpr wchar_t kLf = L'\n';

bool IsNewline(wchar_t c) { return c == kCr || c == kLf; }

}  // namespace

std::uint32_t DrawTextFlagsForStyle(std::uint32_t style, std::wstring_view text) {
    std::uint32_t flags = 0;
    if (style & style::kCenter) flags |= dt::kCenter;
    if (style & style::kRight) flags |= dt::kRight;
    if (style & style::kNoPrefix) flags |= dt::kNoPrefix;
    if (style & style::kEllipsisMask) {
        flags |= dt::kWordEllipsis;
        if (style & style::kEndEllipsis) flags |= dt::kEndEllipsis;
        if (style & style::kPathEllipsis) flags |= dt::kPathEllipsis;
    }
    if (text.find(L'\t') != std::wstring_view::npos) flags |= dt::kExpandTabs;
    return flags;
}

std::vector<std::wstring> WrapLines(std::wstring_view text, int width, bool multi_line, const TextExtentFn& extent) {
    std::vector<std::wstring> lines;
    if (!multi_line) {
        lines.emplace_back(text);
        return lines;
    }
    std::wstring_view t = text;
    std::size_t n = 1;  // candidate length; its last character is t[n - 1]
    while (n <= t.size()) {
        const wchar_t c = t[n - 1];
        if (IsNewline(c)) {
            const wchar_t before = n >= 2 ? t[n - 2] : L'\0';
            if (IsNewline(before) && before != c) {
                // CR LF or LF CR: the line is what came before the pair.
                lines.emplace_back(t.substr(0, n - 2));
                t.remove_prefix(n);
                n = 1;
                continue;
            }
            ++n;
            continue;
        }
        if (extent(t.substr(0, n)) > width) {
            std::wstring_view fit = t.substr(0, n - 1);
            if (fit.empty()) {
                // Not even one character fits: it goes on a line of its own rather
                // than leaving the text where it was (which would never end).
                fit = t.substr(0, 1);
            }
            const std::size_t space = fit.rfind(L' ');
            if (space != std::wstring_view::npos && fit.back() != L' ') {
                lines.emplace_back(fit.substr(0, space));
                t.remove_prefix(space + 1);
            } else {
                lines.emplace_back(fit);
                t.remove_prefix(fit.size());
            }
            n = 1;
            continue;
        }
        ++n;
    }
    if (!t.empty()) {
        lines.emplace_back(t);
    }
    return lines;
}

std::vector<Edges> LineRects(const Edges& rc, std::size_t lines, int line_height, std::uint32_t style) {
    std::vector<Edges> rects;
    rects.reserve(lines);
    int top = rc.top;
    if (style & style::kCenterImage) {
        const int s = rc.bottom - static_cast<int>(lines) * line_height - rc.top;
        top += s / 2;
    }
    for (std::size_t i = 0; i < lines; ++i) {
        rects.push_back({rc.left, top + static_cast<int>(i) * line_height, rc.right, rc.bottom});
    }
    return rects;
}

bool IsBitmapFileName(std::wstring_view path) {
    const std::size_t dot = path.rfind(L'.');
    if (dot == std::wstring_view::npos) {
        return false;
    }
    const std::wstring_view ext = path.substr(dot + 1);
    if (ext.size() != 3) {
        return false;
    }
    const wchar_t* bmp = L"bmp";
    for (std::size_t i = 0; i < 3; ++i) {
        wchar_t c = ext[i];
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
        if (c != bmp[i]) return false;
    }
    return true;
}

}  // namespace update_skin
