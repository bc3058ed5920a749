// The window list. Each owner's image path comes from psapi.dll's GetProcessImageFileNameW:
// kernel32 exports it (as K32GetProcessImageFileNameW) only from Windows 7, and the DLL
// must load on Vista.

#include "window_list.h"

#include <cstdint>
#include <string_view>
#include <vector>

#include <windows.h>
// After windows.h:
#include <psapi.h>

#include "listed_text.h"
#include "query_json.h"
#include "window_rules.h"
#include "wincore/unique_resource.h"

namespace hostutil {

namespace {

// The title as the window keeps it, read without a message: GetWindowTextW asks a window
// of the caller's own process through that window's thread, so a busy thread (or one
// waiting for the caller) would hold up the list, or deadlock it.
std::wstring WindowTitle(HWND hwnd) {
    constexpr size_t kLongestRead = size_t{1} << 20;  // characters; a longer title is cut
    std::wstring title(256, L'\0');
    for (;;) {
        const int n = ::InternalGetWindowText(hwnd, title.data(), static_cast<int>(title.size()));
        const size_t length = n > 0 ? static_cast<size_t>(n) : 0;
        // A text that filled the buffer may have been cut: read it again into a larger one.
        if (length + 1 < title.size() || title.size() >= kLongestRead) {
            title.resize(length);
            return title;
        }
        title.resize(title.size() * 2);
    }
}

// The top-level windows in Z order, topmost first, collected in one quick walk before any
// of them is read: a window destroyed while the others are read then only drops out,
// where a walk that stood on it would end there. A walk cut short because its window was
// destroyed under it is made again.
std::vector<HWND> TopLevelWindows() {
    constexpr int kAttempts = 3;
    constexpr size_t kMostWindows = size_t{1} << 16;  // ends a walk through windows being re-ordered
    std::vector<HWND> windows;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        windows.clear();
        bool cut = false;
        for (HWND hwnd = ::GetWindow(::GetDesktopWindow(), GW_CHILD); hwnd && windows.size() < kMostWindows;) {
            windows.push_back(hwnd);
            HWND next = ::GetWindow(hwnd, GW_HWNDNEXT);
            if (!next && !::IsWindow(hwnd)) {
                cut = true;
                break;
            }
            hwnd = next;
        }
        if (!cut) break;
    }
    return windows;
}

std::wstring WindowClass(HWND hwnd) {
    // Class names are at most 256 characters; a larger buffer reads any of them whole.
    wchar_t name[512];
    const int n = ::GetClassNameW(hwnd, name, static_cast<int>(std::size(name)));
    return n > 0 ? std::wstring(name, static_cast<size_t>(n)) : std::wstring();
}

std::string OwnerExeFile(DWORD process_id) {
    wincore::UniqueHandle process(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process_id));
    if (!process) return {};
    wchar_t path[260];
    const DWORD n = ::GetProcessImageFileNameW(process.get(), path, static_cast<DWORD>(std::size(path)));
    if (n == 0) return {};
    return ListedText(FileNamePart(std::wstring_view(path, n)));
}

}  // namespace

std::string ListWindows(const wchar_t* title_filter, const wchar_t* class_filter, bool tool_windows,
                        bool child_windows) {
    std::vector<WindowRecord> windows;
    for (HWND hwnd : TopLevelWindows()) {
        if (!::IsWindowVisible(hwnd)) continue;
        const auto style = static_cast<std::uint32_t>(::GetWindowLongW(hwnd, GWL_STYLE));
        const auto ex_style = static_cast<std::uint32_t>(::GetWindowLongW(hwnd, GWL_EXSTYLE));
        if (!KeepByStyle(style, ex_style, tool_windows, child_windows)) continue;

        const std::wstring title = WindowTitle(hwnd);
        const std::wstring class_name = WindowClass(hwnd);
        if (!PassesFilter(View(title_filter), std::wstring_view(title)) ||
            !PassesFilter(View(class_filter), std::wstring_view(class_name)))
            continue;

        // No thread: the window was destroyed while it was read, and what was read of it
        // is not its own.
        DWORD process_id = 0;
        if (::GetWindowThreadProcessId(hwnd, &process_id) == 0) continue;
        windows.push_back({ListedText(class_name), OwnerExeFile(process_id), process_id, ListedText(title)});
    }
    return WindowListJson(windows);
}

}  // namespace hostutil
