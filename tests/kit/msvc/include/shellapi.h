/* See windows.h: the SDK's ShellExecuteExW and its SHELLEXECUTEINFOW. */
#ifndef KIT_MSVC_SHELLAPI_H
#define KIT_MSVC_SHELLAPI_H
#include <windows.h>
#ifdef __cplusplus
extern "C" {
#endif
#define SEE_MASK_NOCLOSEPROCESS 0x00000040
typedef struct _SHELLEXECUTEINFOW {
    DWORD cbSize;
    ULONG fMask;
    HWND hwnd;
    LPCWSTR lpVerb;
    LPCWSTR lpFile;
    LPCWSTR lpParameters;
    LPCWSTR lpDirectory;
    int nShow;
    HINSTANCE hInstApp;
    void* lpIDList;
    LPCWSTR lpClass;
    HKEY hkeyClass;
    DWORD dwHotKey;
    union {
        HANDLE hIcon;
        HANDLE hMonitor;
    };
    HANDLE hProcess;
} SHELLEXECUTEINFOW;
__declspec(dllimport) BOOL WINAPI ShellExecuteExW(SHELLEXECUTEINFOW* info);
#ifdef __cplusplus
}
#endif
#endif
