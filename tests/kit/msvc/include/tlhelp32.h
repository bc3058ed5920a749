/* See windows.h: the SDK's process snapshot (the tests' own helper uses it). */
#ifndef KIT_MSVC_TLHELP32_H
#define KIT_MSVC_TLHELP32_H
#include <windows.h>
#ifdef __cplusplus
extern "C" {
#endif
#define TH32CS_SNAPPROCESS 0x00000002
typedef struct tagPROCESSENTRY32W {
    DWORD dwSize;
    DWORD cntUsage;
    DWORD th32ProcessID;
    ULONG_PTR th32DefaultHeapID;
    DWORD th32ModuleID;
    DWORD cntThreads;
    DWORD th32ParentProcessID;
    LONG pcPriClassBase;
    DWORD dwFlags;
    wchar_t szExeFile[MAX_PATH];
} PROCESSENTRY32W;
__declspec(dllimport) HANDLE WINAPI CreateToolhelp32Snapshot(DWORD flags, DWORD process);
__declspec(dllimport) BOOL WINAPI Process32FirstW(HANDLE snapshot, PROCESSENTRY32W* entry);
__declspec(dllimport) BOOL WINAPI Process32NextW(HANDLE snapshot, PROCESSENTRY32W* entry);
#ifdef __cplusplus
}
#endif
#endif
