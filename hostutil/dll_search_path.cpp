// Adding a folder to the process's DLL search path.

#include "dll_search_path.h"

#include <mutex>
#include <string_view>

#include <windows.h>

#include "dll_directory_rules.h"

namespace hostutil {

namespace {

template <typename Fn>
Fn Kernel32Function(const char* name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), name)));
}

}  // namespace

std::int32_t AddDllSearchDirectory(const wchar_t* directory) {
    using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);
    using AddDllDirectoryFn = void*(WINAPI*)(const wchar_t*);
    using RemoveDllDirectoryFn = BOOL(WINAPI*)(void*);
    static std::mutex lock;
    static SetDefaultDllDirectoriesFn set_default = nullptr;  // kept once found and called

    // Only a fully qualified folder, checked before anything changes: AddDllDirectory
    // refuses any other.
    if (!directory || !IsFullyQualifiedPath(std::wstring_view(directory))) return -1;
    const auto add = Kernel32Function<AddDllDirectoryFn>("AddDllDirectory");
    if (!add) return -1;
    std::lock_guard<std::mutex> guard(lock);
    const bool switch_search = !set_default;
    SetDefaultDllDirectoriesFn found = set_default;
    if (switch_search) {
        found = Kernel32Function<SetDefaultDllDirectoriesFn>("SetDefaultDllDirectories");
        if (!found) return -1;  // looked up again next time
    }
    // The folder first: the whole process searches only the added folders once it has
    // switched, so it switches only when a folder was really added (the system refuses
    // some that look fully qualified, such as "\\" or one that does not exist).
    void* const cookie = add(directory);
    if (!cookie) return -1;
    if (switch_search) {
        set_default = found;  // called once, whatever it answers
        if (!found(0x400 /* LOAD_LIBRARY_SEARCH_USER_DIRS */)) {
            // Not switched: the folder goes again, so the refusal changes nothing.
            if (const auto remove = Kernel32Function<RemoveDllDirectoryFn>("RemoveDllDirectory")) remove(cookie);
            return -1;
        }
    }
    return 0;
}

}  // namespace hostutil
