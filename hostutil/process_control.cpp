// Process control: ending by name or id, starting, and awaiting a process's end on a
// worker that holds the library.

#include "process_control.h"

#include <string>
#include <string_view>
#include <utility>

#include <windows.h>

#include "process_snapshot.h"
#include "window_rules.h"
#include "wincore/module_thread.h"
#include "wincore/unique_resource.h"

namespace hostutil {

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
        if (wincore::UniqueHandle process{::OpenProcess(PROCESS_TERMINATE, FALSE, e.th32ProcessID)})
            ::TerminateProcess(process.get(), 0);
        ++count;  // counted whether or not it could be ended
    });
    return walked ? count : -1;
}

bool KillProcessById(std::uint32_t process_id) {
    wincore::UniqueHandle process(::OpenProcess(PROCESS_TERMINATE, FALSE, process_id));
    if (!process) return false;
    ::TerminateProcess(process.get(), 0);
    return true;
}

std::int32_t StartProcess(const wchar_t* application, const wchar_t* command_line, const wchar_t* directory) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    // CreateProcessW may write into the command line it is given (Windows' does, while it
    // parses it): it gets a copy of ours, so a client's read-only text is never written.
    std::wstring line = command_line ? command_line : L"";
    if (!::CreateProcessW(application, command_line ? line.data() : nullptr, nullptr, nullptr, FALSE, 0, nullptr,
                          directory, &startup, &info))
        return -1;
    wincore::UniqueHandle process(info.hProcess);
    wincore::UniqueHandle thread(info.hThread);
    return static_cast<std::int32_t>(info.dwProcessId);
}

std::int32_t WatchProcess(std::uint32_t process_id, ProcessEndCallback callback) {
    wincore::UniqueHandle process(::OpenProcess(PROCESS_ALL_ACCESS, FALSE, process_id));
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

}  // namespace hostutil
