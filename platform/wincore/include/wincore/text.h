#pragma once
// UTF-8 <-> UTF-16 at the Win32 boundary.

#include <optional>
#include <string>
#include <string_view>

#include <windows.h>

namespace wincore {

// The text converted, or nothing when the system could not convert it (valid text fails
// only when the system is short of resources; invalid UTF-16 becomes U+FFFD).
inline std::optional<std::wstring> TryUtf8ToWide(std::string_view utf8) {
    if (utf8.empty()) return std::wstring();
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    if (n <= 0) return std::nullopt;
    std::wstring out(static_cast<size_t>(n), L'\0');
    if (::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n) != n)
        return std::nullopt;
    return out;
}

inline std::optional<std::string> TryWideToUtf8(std::wstring_view wide) {
    if (wide.empty()) return std::string();
    const int n =
        ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    if (n <= 0) return std::nullopt;
    std::string out(static_cast<size_t>(n), '\0');
    if (::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n, nullptr,
                              nullptr) != n)
        return std::nullopt;
    return out;
}

// As above, the empty text when the conversion failed (never a buffer of zeros).
inline std::wstring Utf8ToWide(std::string_view utf8) { return TryUtf8ToWide(utf8).value_or(std::wstring()); }
inline std::string WideToUtf8(std::wstring_view wide) { return TryWideToUtf8(wide).value_or(std::string()); }

}  // namespace wincore
