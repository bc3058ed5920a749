#pragma once
// A walk through a Toolhelp process snapshot, shared by the process list and the
// end-by-name control.

#include <windows.h>
// After windows.h:
#include <tlhelp32.h>

#include "wincore/unique_resource.h"

namespace hostutil {

#if defined(_WIN32) && !defined(_WIN64)
static_assert(sizeof(PROCESSENTRY32W) == 556, "the client's 32-bit Toolhelp record");
#endif

// Walks a process snapshot from the entry after its first; false when no snapshot
// could be taken or it has no first entry.
template <typename Visit>
bool WalkProcessesAfterFirst(Visit&& visit) {
    wincore::UniqueHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    if (!snapshot || !::Process32FirstW(snapshot.get(), &entry)) return false;
    while (::Process32NextW(snapshot.get(), &entry)) visit(static_cast<const PROCESSENTRY32W&>(entry));
    return true;
}

}  // namespace hostutil
