// Adding a folder to the process's DLL search path.

#include "dll_search_path.h"

#include <mutex>
#include <string_view>

#include <windows.h>

#include "dll_directory_rules.h"

namespace hostutil {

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
