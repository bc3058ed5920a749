#pragma once
// Which windows getWindowInfo lists, and how an owner's image path becomes "szExeFile".
// No Windows here: the native build tests the rules.

#include <cstdint>
#include <string_view>

namespace hostutil {

inline constexpr std::uint32_t kStyleChild = 0x40000000u;         // WS_CHILD
inline constexpr std::uint32_t kExStyleToolWindow = 0x00000080u;  // WS_EX_TOOLWINDOW

// A tool window is judged by the tool-window flag alone, whatever its WS_CHILD bit;
// otherwise a child-style window by the child-window flag; every other window is kept.
constexpr bool KeepByStyle(std::uint32_t style, std::uint32_t ex_style, bool tool_windows,
                           bool child_windows) noexcept {
    if (ex_style & kExStyleToolWindow) return tool_windows;
    if (style & kStyleChild) return child_windows;
    return true;
}

// A filter as the client passes it: a null pointer is the empty filter.
constexpr std::wstring_view View(const wchar_t* text) noexcept {
    return text ? std::wstring_view(text) : std::wstring_view();
}

// An empty filter lets everything through; otherwise whole-string, case-sensitive
// equality, code unit by code unit.
template <typename Char>
constexpr bool PassesFilter(std::basic_string_view<Char> filter, std::basic_string_view<Char> value) noexcept {
    return filter.empty() || filter == value;
}

// The text after the last backslash: the whole path when there is none, "" when the
// path ends with one.
template <typename Char>
constexpr std::basic_string_view<Char> FileNamePart(std::basic_string_view<Char> path) noexcept {
    const auto slash = path.rfind(Char('\\'));
    return slash == std::basic_string_view<Char>::npos ? path : path.substr(slash + 1);
}

}  // namespace hostutil
