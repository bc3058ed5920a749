// A process to list, end and await: prints "ready <pid>", sleeps <ms> (default 60 s),
// exits with code 7.
//
//   hostutil_sleeper kill
//       a client that ends the other copies of itself: killProcess("hostutil_sleeper.exe")
//       through hostutil.dll loaded by file name; prints "killed <n>" and exits with code 0
#include <cstdint>
#include <cstdio>
#include <cwchar>

#include <windows.h>

int wmain(int argc, wchar_t** argv) {
    if (argc > 1 && std::wcscmp(argv[1], L"kill") == 0) {
        HMODULE hostutil = ::LoadLibraryW(L"hostutil.dll");
        auto* kill = reinterpret_cast<std::int32_t(__cdecl*)(const wchar_t*)>(
            reinterpret_cast<void*>(hostutil ? ::GetProcAddress(hostutil, "killProcess") : nullptr));
        if (!kill) return 4;
        std::printf("killed %d\n", static_cast<int>(kill(L"hostutil_sleeper.exe")));
        std::fflush(stdout);
        return 0;
    }
    const DWORD ms = argc > 1 ? static_cast<DWORD>(_wtoi(argv[1])) : 60000;
    std::printf("ready %lu\n", static_cast<unsigned long>(::GetCurrentProcessId()));
    std::fflush(stdout);
    ::Sleep(ms);
    return 7;
}
