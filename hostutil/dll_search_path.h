#pragma once
// The process's DLL search path (addDllDirectory).

#include <cstdint>

namespace hostutil {

// Adds `directory`, a fully qualified folder, to the process's DLL search, switching the
// process to searching the added folders the first time a folder was added
// (SetDefaultDllDirectories). 0, or -1 with nothing changed when the folder is not fully
// qualified, the system refuses it or lacks the functions.
std::int32_t AddDllSearchDirectory(const wchar_t* directory);

}  // namespace hostutil
