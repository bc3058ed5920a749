#pragma once
// The process's DLL search path (addDllDirectory).

#include <cstdint>

namespace hostutil {

// Adds `directory`, a fully qualified folder, to the process's DLL search, switching the
// process to searching the added folders the first time (SetDefaultDllDirectories). 0,
// or -1 when the folder is not fully qualified or the system lacks the functions.
std::int32_t AddDllSearchDirectory(const wchar_t* directory);

}  // namespace hostutil
