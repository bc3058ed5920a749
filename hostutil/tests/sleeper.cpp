// A process to list, end and await: prints "ready <pid>", sleeps <ms> (default 60 s),
// exits with code 7.
#include <cstdio>
#include <cwchar>

#include <windows.h>

int wmain(int argc, wchar_t** argv) {
    const DWORD ms = argc > 1 ? static_cast<DWORD>(_wtoi(argv[1])) : 60000;
    std::printf("ready %lu\n", static_cast<unsigned long>(::GetCurrentProcessId()));
    std::fflush(stdout);
    ::Sleep(ms);
    return 7;
}
