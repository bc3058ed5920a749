#pragma once
// The module this header is compiled into (the EXE or DLL), as the code that runs in it
// sees it: its handle, a reference that keeps it loaded while held, or a pin that keeps
// it loaded until the process ends. Code of ours that someone else calls later (a timer
// procedure, a callback the engine keeps) holds one of these, so a client's FreeLibrary
// can never leave it running in unmapped memory.

#include <windows.h>

#include "wincore/unique_resource.h"

extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace wincore {

// This module's handle, without a reference (for window classes and resources).
inline HMODULE ThisModule() noexcept { return reinterpret_cast<HMODULE>(&__ImageBase); }

// A reference on this module: it stays loaded until the reference goes. Empty on
// failure, with the call's last error.
[[nodiscard]] inline UniqueHModule ReferenceThisModule() noexcept {
    HMODULE module = nullptr;
    if (!::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(&__ImageBase), &module))
        return {};
    return UniqueHModule(module);
}

// Keeps this module loaded until the process ends, whatever FreeLibrary calls follow.
inline bool PinThisModule() noexcept {
    HMODULE module = nullptr;
    return ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                                reinterpret_cast<LPCWSTR>(&__ImageBase), &module) != FALSE;
}

}  // namespace wincore
