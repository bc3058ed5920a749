// The image path comes from psapi.dll's GetProcessImageFileNameW: kernel32 exports it
// (as K32GetProcessImageFileNameW) only from Windows 7, and the DLL must load on Vista.
#define PSAPI_VERSION 1

#include "queries.h"

#include <array>
#include <mutex>
#include <string_view>
#include <vector>

#include <windows.h>
// After windows.h:
#include <iphlpapi.h>
#include <psapi.h>
#include <tlhelp32.h>

#include "dll_directory_rules.h"
#include "mac_text.h"
#include "query_json.h"
#include "window_rules.h"
#include "wincore/module_thread.h"
#include "wincore/text.h"
#include "wincore/unique_resource.h"

namespace hostutil {

using wincore::UniqueHandle;

#if defined(_WIN32) && !defined(_WIN64)
static_assert(sizeof(PROCESSENTRY32W) == 556, "the client's 32-bit Toolhelp record");
#endif

namespace {

std::wstring_view View(const wchar_t* text) { return text ? std::wstring_view(text) : std::wstring_view(); }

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
    UniqueHandle process(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process_id));
    if (!process) return {};
    wchar_t path[260];
    const DWORD n = ::GetProcessImageFileNameW(process.get(), path, static_cast<DWORD>(std::size(path)));
    if (n == 0) return {};
    return wincore::WideToUtf8(FileNamePart(std::wstring_view(path, n)));
}

// Walks a process snapshot from the entry after its first; false when no snapshot
// could be taken or it has no first entry.
template <typename Visit>
bool WalkProcessesAfterFirst(Visit&& visit) {
    UniqueHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    if (!snapshot || !::Process32FirstW(snapshot.get(), &entry)) return false;
    while (::Process32NextW(snapshot.get(), &entry)) visit(static_cast<const PROCESSENTRY32W&>(entry));
    return true;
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
        windows.push_back({wincore::WideToUtf8(class_name), OwnerExeFile(process_id), process_id,
                           wincore::WideToUtf8(title)});
    }
    return WindowListJson(windows);
}

std::optional<std::string> ListProcesses(const wchar_t* exe_filter) {
    const std::wstring_view filter = View(exe_filter);
    std::vector<ProcessRecord> processes;
    const bool walked = WalkProcessesAfterFirst([&](const PROCESSENTRY32W& e) {
        if (!PassesFilter(filter, std::wstring_view(e.szExeFile))) return;
        processes.push_back({e.cntUsage, e.dwFlags, static_cast<std::int32_t>(e.pcPriClassBase),
                             wincore::WideToUtf8(e.szExeFile), static_cast<std::uint64_t>(e.th32DefaultHeapID),
                             e.th32ModuleID, e.th32ParentProcessID, e.th32ProcessID});
    });
    if (!walked) return std::nullopt;
    return ProcessListJson(processes);
}

std::int32_t KillProcessesByName(const wchar_t* exe_name) {
    const std::wstring_view name = View(exe_name);
    // No process is named "": a process still being created can show an empty name in a
    // snapshot, and matching it would end somebody else's program as it starts.
    if (name.empty()) return 0;
    const DWORD self = ::GetCurrentProcessId();
    std::int32_t count = 0;
    const bool walked = WalkProcessesAfterFirst([&](const PROCESSENTRY32W& e) {
        if (name != std::wstring_view(e.szExeFile)) return;
        // Never the caller: a client that ends the other copies of itself goes on running.
        if (e.th32ProcessID == self) return;
        if (UniqueHandle process{::OpenProcess(PROCESS_TERMINATE, FALSE, e.th32ProcessID)})
            ::TerminateProcess(process.get(), 0);
        ++count;  // counted whether or not it could be ended
    });
    return walked ? count : -1;
}

bool KillProcessById(std::uint32_t process_id) {
    UniqueHandle process(::OpenProcess(PROCESS_TERMINATE, FALSE, process_id));
    if (!process) return false;
    ::TerminateProcess(process.get(), 0);
    return true;
}

std::int32_t StartProcess(const wchar_t* application, wchar_t* command_line, const wchar_t* directory) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    // CreateProcessW may write into the command line it is given (Windows' does, while it
    // parses it): it gets a copy of ours, so a client's read-only text is never written.
    std::wstring line = command_line ? command_line : L"";
    if (!::CreateProcessW(application, command_line ? line.data() : nullptr, nullptr, nullptr, FALSE, 0, nullptr,
                          directory, &startup, &info))
        return -1;
    UniqueHandle process(info.hProcess);
    UniqueHandle thread(info.hThread);
    return static_cast<std::int32_t>(info.dwProcessId);
}

std::int32_t WatchProcess(std::uint32_t process_id, ProcessEndCallback callback) {
    UniqueHandle process(::OpenProcess(PROCESS_ALL_ACCESS, FALSE, process_id));
    if (!process) return -1;
    // The worker holds the library until it has left its code: the client may unload it
    // while a wait is pending. When the thread cannot start, the handle closes with the body.
    const wincore::UniqueHandle worker = wincore::StartModuleThread([process = std::move(process), callback] {
        const DWORD result = ::WaitForSingleObject(process.get(), INFINITE);
        if (callback) callback(static_cast<std::int32_t>(result));
    });
    if (!worker) return -1;
    return 0;
}

std::optional<std::wstring> EthernetMacAddress() {
    // One fixed buffer: room for 16 records of the 32-bit system's 648-byte layout (its
    // time_t is 64 bits; MinGW's i686 headers declare 640 bytes). Only Next, Type and
    // Address are read, and they lie before the fields where the layouts differ.
    constexpr ULONG kBufferSize = 10368;
    std::array<std::uint64_t, kBufferSize / 8> buffer;
    auto* adapters = reinterpret_cast<IP_ADAPTER_INFO*>(buffer.data());
    ULONG size = kBufferSize;
    if (::GetAdaptersInfo(adapters, &size) != ERROR_SUCCESS) return std::nullopt;
    for (const IP_ADAPTER_INFO* a = adapters; a; a = a->Next) {
        if (a->Type != MIB_IF_TYPE_ETHERNET) continue;
        std::uint8_t address[6];
        for (size_t i = 0; i < 6; ++i) address[i] = a->Address[i];
        return MacAddressText(address);
    }
    return std::nullopt;
}

std::int32_t AddDllSearchDirectory(const wchar_t* directory) {
    using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);
    using AddDllDirectoryFn = void*(WINAPI*)(const wchar_t*);
    static std::mutex lock;
    static SetDefaultDllDirectoriesFn set_default = nullptr;  // kept once found and called

    // Only a fully qualified folder, checked before anything changes: AddDllDirectory
    // refuses any other, and the whole process would by then search only the added
    // folders, no longer the client's own.
    if (!directory || !IsFullyQualifiedPath(std::wstring_view(directory))) return -1;
    HMODULE kernel32 = ::GetModuleHandleW(L"kernel32.dll");
    {
        std::lock_guard<std::mutex> guard(lock);
        if (!set_default) {
            auto* found = ::GetProcAddress(kernel32, "SetDefaultDllDirectories");
            if (!found) return -1;  // looked up again next time
            set_default = reinterpret_cast<SetDefaultDllDirectoriesFn>(reinterpret_cast<void*>(found));
            if (!set_default(0x400 /* LOAD_LIBRARY_SEARCH_USER_DIRS */)) return -1;  // never called again
        }
    }
    auto* add = ::GetProcAddress(kernel32, "AddDllDirectory");
    if (!add) return -1;
    reinterpret_cast<AddDllDirectoryFn>(reinterpret_cast<void*>(add))(directory);
    return 0;
}

}  // namespace hostutil
