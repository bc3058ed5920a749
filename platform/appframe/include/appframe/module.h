#pragma once
// Resources of "this module": the EXE or DLL that the framework was linked into.
// appframe is a static library, so each module that links it gets its own copy and
// these functions name that module, never the process's main program. A DLL such as
// the splash therefore loads its own dialog templates, strings and pictures.

#include <string>

#include <windows.h>

namespace appframe {

// The module whose image holds the calling code (from the linker's __ImageBase).
HINSTANCE ThisModule() noexcept;

// Module used for templates, strings and icons; ThisModule() unless changed.
HINSTANCE ResourceModule() noexcept;
void SetResourceModule(HINSTANCE module) noexcept;

// String resource `id` of the resource module; empty when missing.
std::wstring LoadResString(UINT id);

// Raw bytes of a resource of a custom type (for example L"PNG"). The memory belongs
// to the module and lives as long as it is loaded; nullptr/0 when missing.
struct ResourceBytes {
    const void* data = nullptr;
    DWORD size = 0;
};
ResourceBytes FindResourceBytes(UINT id, const wchar_t* type, HINSTANCE module = nullptr) noexcept;

// Full path of the module's file; empty on failure (GetLastError tells why).
std::wstring ModuleFileName(HINSTANCE module = nullptr);

}  // namespace appframe
