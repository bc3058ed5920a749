#pragma once
// Ending, starting and awaiting processes for the client.

#include <cstdint>

namespace hostutil {

// Ends every process (after the snapshot's first entry) named exactly `exe_name`, except
// the calling one; returns how many matched, or -1 when no snapshot could be walked.
std::int32_t KillProcessesByName(const wchar_t* exe_name);
bool KillProcessById(std::uint32_t process_id);

// CreateProcessW with the caller's three arguments (the command line copied first); the
// new process's id, or -1.
std::int32_t StartProcess(const wchar_t* application, const wchar_t* command_line, const wchar_t* directory);

using ProcessEndCallback = void(__cdecl*)(std::int32_t);
// 0 when a worker thread now awaits the process, -1 when it could not be opened or
// the worker could not start.
std::int32_t WatchProcess(std::uint32_t process_id, ProcessEndCallback callback);

}  // namespace hostutil
