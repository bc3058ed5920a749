#pragma once
// Which directories addDllDirectory takes. No Windows here: the native build tests the rule.

#include <string_view>

namespace hostutil {

constexpr bool IsPathSeparator(wchar_t c) noexcept { return c == L'\\' || c == L'/'; }

// A path that names one folder whatever the current directory and drive: a drive letter,
// a colon and a separator ("C:\x"), or two separators (a UNC path "\\server\share", a
// device path "\\?\C:\x"). Not "plugins", "..\x", "\x" (the root of the current drive)
// or "C:x" (the current directory of drive C:).
constexpr bool IsFullyQualifiedPath(std::wstring_view path) noexcept {
    if (path.size() >= 2 && IsPathSeparator(path[0]) && IsPathSeparator(path[1])) return true;
    const bool drive =
        path.size() >= 3 && ((path[0] >= L'A' && path[0] <= L'Z') || (path[0] >= L'a' && path[0] <= L'z'));
    return drive && path[1] == L':' && IsPathSeparator(path[2]);
}

}  // namespace hostutil
