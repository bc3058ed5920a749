/* The part of the Windows SDK's <windows.h> the kit's samples use, declared as the SDK
 * declares it (same names, types, layouts and calling conventions). Stands in for the
 * SDK, which this machine does not have; the import libraries come from the .def files
 * beside this folder. */
#ifndef KIT_MSVC_WINDOWS_H
#define KIT_MSVC_WINDOWS_H
#include <stddef.h>
#ifdef __cplusplus
extern "C" {
#endif

#define WINAPI __stdcall
#define CALLBACK __stdcall
#define WINBASEAPI __declspec(dllimport)
#define WINUSERAPI __declspec(dllimport)
#define TRUE 1
#define FALSE 0
#define MAX_PATH 260
#define INFINITE 0xFFFFFFFF
#define WAIT_OBJECT_0 0
#define ERROR_CANCELLED 1223L
#define INVALID_HANDLE_VALUE ((HANDLE)(LONG_PTR)-1)

typedef int BOOL;
typedef unsigned char BYTE;
typedef unsigned short WORD;
typedef unsigned long DWORD;
typedef unsigned int UINT;
typedef long LONG;
typedef unsigned long ULONG;
typedef unsigned __int64 ULONGLONG;
#ifdef _WIN64
typedef __int64 LONG_PTR;
typedef unsigned __int64 ULONG_PTR;
typedef __int64(WINAPI* FARPROC)(); /* as the SDK declares it: no prototype in C */
#else
typedef long LONG_PTR;
typedef unsigned long ULONG_PTR;
typedef int(WINAPI* FARPROC)();
#endif
typedef ULONG_PTR WPARAM;
typedef LONG_PTR LPARAM;
typedef void* HANDLE;
typedef struct HWND__* HWND;
typedef struct HINSTANCE__* HINSTANCE;
typedef HINSTANCE HMODULE;
typedef struct HKEY__* HKEY;
typedef const wchar_t* LPCWSTR;
typedef wchar_t* LPWSTR;
typedef const char* LPCSTR;
typedef char* LPSTR;

/* kernel32 */
WINBASEAPI DWORD WINAPI GetModuleFileNameW(HMODULE module, LPWSTR name, DWORD size);
WINBASEAPI HMODULE WINAPI LoadLibraryW(LPCWSTR name);
WINBASEAPI FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR name);
WINBASEAPI BOOL WINAPI FreeLibrary(HMODULE module);
WINBASEAPI DWORD WINAPI GetLastError(void);
WINBASEAPI HANDLE WINAPI GetProcessHeap(void);
WINBASEAPI void* WINAPI HeapAlloc(HANDLE heap, DWORD flags, size_t bytes);
WINBASEAPI BOOL WINAPI HeapFree(HANDLE heap, DWORD flags, void* memory);
WINBASEAPI LPSTR WINAPI lstrcpynA(LPSTR to, LPCSTR from, int length);
WINBASEAPI DWORD WINAPI GetEnvironmentVariableA(LPCSTR name, LPSTR buffer, DWORD size);
WINBASEAPI DWORD WINAPI GetEnvironmentVariableW(LPCWSTR name, LPWSTR buffer, DWORD size);
WINBASEAPI ULONGLONG WINAPI GetTickCount64(void);
WINBASEAPI DWORD WINAPI GetCurrentThreadId(void);
WINBASEAPI DWORD WINAPI GetThreadId(HANDLE thread);
WINBASEAPI DWORD WINAPI GetProcessId(HANDLE process);
WINBASEAPI DWORD WINAPI WaitForSingleObject(HANDLE handle, DWORD ms);
WINBASEAPI BOOL WINAPI GetExitCodeProcess(HANDLE process, DWORD* code);
WINBASEAPI BOOL WINAPI CloseHandle(HANDLE handle);
WINBASEAPI void WINAPI Sleep(DWORD ms);
WINBASEAPI int WINAPI lstrlenW(LPCWSTR text);
WINBASEAPI int WINAPI lstrcmpW(LPCWSTR a, LPCWSTR b);
WINBASEAPI LPWSTR WINAPI lstrcpynW(LPWSTR to, LPCWSTR from, int length);

/* user32 */
#define WM_CLOSE 0x0010
#define WM_COMMAND 0x0111
#define WM_APP 0x8000
#define IDOK 1
#define BN_CLICKED 0
#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001
#define QS_ALLINPUT 0x04FF
#define GW_HWNDNEXT 2
#define GW_CHILD 5
#define SW_SHOWNORMAL 1
#define MAKEWPARAM(low, high) ((WPARAM)(DWORD)(((WORD)(low)) | ((DWORD)(WORD)(high)) << 16))
typedef struct tagPOINT {
    LONG x;
    LONG y;
} POINT;
typedef struct tagMSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
} MSG;
typedef BOOL(CALLBACK* WNDENUMPROC)(HWND window, LPARAM param);
WINUSERAPI BOOL WINAPI PostThreadMessageW(DWORD thread, UINT message, WPARAM wParam, LPARAM lParam);
WINUSERAPI BOOL WINAPI PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
WINUSERAPI BOOL WINAPI PeekMessageW(MSG* msg, HWND window, UINT first, UINT last, UINT remove);
WINUSERAPI LONG_PTR WINAPI DispatchMessageW(const MSG* msg);
WINUSERAPI DWORD WINAPI MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL all, DWORD ms, DWORD wake);
WINUSERAPI BOOL WINAPI EnumThreadWindows(DWORD thread, WNDENUMPROC callback, LPARAM param);
WINUSERAPI BOOL WINAPI EnumWindows(WNDENUMPROC callback, LPARAM param);
WINUSERAPI BOOL WINAPI IsWindowVisible(HWND window);
WINUSERAPI BOOL WINAPI IsWindow(HWND window);
WINUSERAPI HWND WINAPI GetWindow(HWND window, UINT relation);
WINUSERAPI DWORD WINAPI GetWindowThreadProcessId(HWND window, DWORD* process);
WINUSERAPI int WINAPI GetClassNameW(HWND window, LPWSTR name, int size);
WINUSERAPI int WINAPI GetWindowTextW(HWND window, LPWSTR text, int size);

#ifdef __cplusplus
}
#endif
#endif
