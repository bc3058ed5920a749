#pragma once
// Process, window and machine queries on the calling thread. The exports keep the
// result texts; these functions only build them.

#include <cstdint>
#include <optional>
#include <string>

namespace hostutil {

// The UTF-8 JSON array of visible top-level windows passing the filters and flags.
std::string ListWindows(const wchar_t* title_filter, const wchar_t* class_filter, bool tool_windows,
                        bool child_windows);

// The UTF-8 JSON array of the snapshot's processes after its first entry, filtered by
// exact executable name (empty: all). Empty when no snapshot could be walked.
std::optional<std::string> ListProcesses(const wchar_t* exe_filter);

// Ends every process (after the snapshot's first entry) named exactly `exe_name`, except
// the calling one; returns how many matched, or -1 when no snapshot could be walked.
std::int32_t KillProcessesByName(const wchar_t* exe_name);
bool KillProcessById(std::uint32_t process_id);

// CreateProcessW with the caller's three arguments (the command line copied first); the
// new process's id, or -1.
std::int32_t StartProcess(const wchar_t* application, wchar_t* command_line, const wchar_t* directory);

using ProcessEndCallback = void(__cdecl*)(std::int32_t);
// 0 when a worker thread now awaits the process, -1 when it could not be opened or
// the worker could not start.
std::int32_t WatchProcess(std::uint32_t process_id, ProcessEndCallback callback);

// The first Ethernet adapter's address as twelve lowercase digits; empty when none.
std::optional<std::wstring> EthernetMacAddress();

std::int32_t AddDllSearchDirectory(const wchar_t* directory);

}  // namespace hostutil
