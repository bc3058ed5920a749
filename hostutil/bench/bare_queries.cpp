#include "bare_queries.h"

#include <windows.h>
// After windows.h:
#include <psapi.h>
#include <tlhelp32.h>

#include <cstdint>
#include <cwchar>
#include <string_view>

#include <nlohmann/json.hpp>

namespace hostutil_bench {

namespace {

std::string Utf8(const wchar_t* text, int length) {
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n > 0 ? n : 0), '\0');
    if (n > 0) ::WideCharToMultiByte(CP_UTF8, 0, text, length, out.data(), n, nullptr, nullptr);
    return out;
}

BOOL CALLBACK AddWindow(HWND hwnd, LPARAM param) {
    if (!::IsWindowVisible(hwnd)) return TRUE;
    const LONG style = ::GetWindowLongW(hwnd, GWL_STYLE), ex_style = ::GetWindowLongW(hwnd, GWL_EXSTYLE);
    if ((ex_style & WS_EX_TOOLWINDOW) || (style & WS_CHILD)) return TRUE;
    const int length = ::GetWindowTextLengthW(hwnd);
    std::wstring title(static_cast<size_t>(length) + 1, L'\0');
    title.resize(static_cast<size_t>(::GetWindowTextW(hwnd, title.data(), length + 1)));
    wchar_t class_name[256];
    const int class_length = ::GetClassNameW(hwnd, class_name, 256);
    DWORD pid = 0;
    ::GetWindowThreadProcessId(hwnd, &pid);
    std::string exe;
    if (HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid)) {
        wchar_t path[260];
        const DWORD n = ::GetProcessImageFileNameW(process, path, 260);
        ::CloseHandle(process);
        const std::wstring_view image(path, n);
        const size_t slash = image.rfind(L'\\');
        const std::wstring_view file = slash == std::wstring_view::npos ? image : image.substr(slash + 1);
        exe = Utf8(file.data(), static_cast<int>(file.size()));
    }
    nlohmann::json entry;
    entry["title"] = Utf8(title.c_str(), static_cast<int>(title.size()));
    entry["class"] = Utf8(class_name, class_length > 0 ? class_length : 0);
    entry["th32ProcessID"] = pid;
    entry["szExeFile"] = exe;
    reinterpret_cast<nlohmann::json*>(param)->push_back(std::move(entry));
    return TRUE;
}

}  // namespace

std::string BareWindowList() {
    nlohmann::json list = nlohmann::json::array();
    ::EnumWindows(&AddWindow, reinterpret_cast<LPARAM>(&list));
    return list.dump();
}

std::string BareProcessList() {
    HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W e{};
    e.dwSize = sizeof e;
    if (snapshot == INVALID_HANDLE_VALUE) return "[]";
    nlohmann::json list = nlohmann::json::array();
    if (::Process32FirstW(snapshot, &e)) {
        while (::Process32NextW(snapshot, &e)) {
            nlohmann::json entry;
            entry["th32ProcessID"] = e.th32ProcessID;
            entry["szExeFile"] = Utf8(e.szExeFile, static_cast<int>(std::wcslen(e.szExeFile)));
            entry["cntUsage"] = e.cntUsage;
            entry["dwFlags"] = e.dwFlags;
            entry["pcPriClassBase"] = e.pcPriClassBase;
            entry["th32DefaultHeapID"] = static_cast<std::uint64_t>(e.th32DefaultHeapID);
            entry["th32ModuleID"] = e.th32ModuleID;
            entry["th32ParentProcessID"] = e.th32ParentProcessID;
            list.push_back(std::move(entry));
        }
    }
    ::CloseHandle(snapshot);
    return list.dump();
}

}  // namespace hostutil_bench
