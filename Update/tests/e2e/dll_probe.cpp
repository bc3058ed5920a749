// A program that loads DLLs by name the way a program does that never restricted its DLL
// search (as Update.exe did): dll_probe.exe <name>... loads each name with LoadLibraryW
// and prints "<name> -> <the file it got>". The DLL search tests run it beside planted
// DLLs to show that the planting works.
#include <windows.h>

#include <cstdio>

int wmain(int argc, wchar_t** argv) {
    for (int i = 1; i < argc; ++i) {
        const HMODULE dll = ::LoadLibraryW(argv[i]);
        wchar_t path[MAX_PATH] = {};
        if (dll) ::GetModuleFileNameW(dll, path, MAX_PATH);
        std::printf("%ls -> %ls\n", argv[i], dll ? path : L"(not loaded)");
    }
    return 0;
}
