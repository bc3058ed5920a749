#pragma once
// The running processes as the client receives them (getProcessInfo).

#include <optional>
#include <string>

namespace hostutil {

// The UTF-8 JSON array of the snapshot's processes after its first entry, filtered by
// exact executable name (empty: all). Empty when no snapshot could be walked.
std::optional<std::string> ListProcesses(const wchar_t* exe_filter);

}  // namespace hostutil
