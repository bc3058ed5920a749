// A DLL planted beside a program under a system DLL's name (built as version.dll,
// winhttp.dll, uxtheme.dll, ...). When a process loads it, it records that in the folder
// named by TORVIA_TEST_MARKERS: a file "<its file name>.loaded" holding the path of the
// program that loaded it. It exports nothing, so a program that took it for the system's
// DLL would also fail to find what it needs; the record is made before that matters.
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID) {
    if (reason != DLL_PROCESS_ATTACH) return TRUE;
    wchar_t dir[MAX_PATH] = {}, me[MAX_PATH] = {}, program[MAX_PATH] = {};
    const DWORD n = ::GetEnvironmentVariableW(L"TORVIA_TEST_MARKERS", dir, MAX_PATH);
    const DWORD m = ::GetModuleFileNameW(self, me, MAX_PATH);
    if (n == 0 || n >= MAX_PATH || m == 0 || m >= MAX_PATH) return TRUE;
    const wchar_t* name = me;
    for (const wchar_t* p = me; *p; ++p)
        if (*p == L'\\' || *p == L'/') name = p + 1;
    wchar_t record[2 * MAX_PATH + 16] = {};  // the folder, a backslash, the name, ".loaded"
    ::lstrcpyW(record, dir);
    ::lstrcatW(record, L"\\");
    ::lstrcatW(record, name);
    ::lstrcatW(record, L".loaded");
    const HANDLE f = ::CreateFileW(record, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return TRUE;
    ::GetModuleFileNameW(nullptr, program, MAX_PATH);
    char utf8[4 * MAX_PATH] = {};
    const int bytes = ::WideCharToMultiByte(CP_UTF8, 0, program, -1, utf8, sizeof(utf8), nullptr, nullptr);
    DWORD written = 0;
    if (bytes > 1) ::WriteFile(f, utf8, static_cast<DWORD>(bytes - 1), &written, nullptr);
    ::CloseHandle(f);
    return TRUE;
}
