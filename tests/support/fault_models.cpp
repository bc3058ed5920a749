// What a failure of each system function our modules import looks like, as its
// documentation gives it: the result that says "failed", with the last error (or errno, or
// the status) a real failure of that kind carries. A release (CloseHandle, DeleteObject)
// fails after it has released: a caller cannot retry it, and what it held is gone either
// way. A function that documents no failure says why.
//
// Where a function documents several failures, the one a client's machine is likeliest to
// give is used (a named object held by another user's process: ERROR_ACCESS_DENIED; a
// resource the system is short of: ERROR_NOT_ENOUGH_MEMORY).

// clang-format off
#include <windows.h>
#include <commctrl.h>
#include <iphlpapi.h>
#include <objbase.h>
#include <oleauto.h>
#include <psapi.h>
#include <sddl.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shlwapi.h>
#include <softpub.h>
#include <tlhelp32.h>
#include <wincrypt.h>
#include <winhttp.h>
#include <wintrust.h>
#include <gdiplus.h>
// clang-format on

#include <io.h>
#include <process.h>
#include <sys/stat.h>

#include <clocale>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "enginesdk/engine_c.h"
#include "fault_model_kit.h"

namespace testsupport::sweep::detail {

void LinkModels() noexcept {}

namespace {
// Sets the C run-time's errno (the module's msvcrt.dll is ours too) and gives `result`.
template <typename R>
R Errno(R result, int error) noexcept {
    errno = error;
    return result;
}
}  // namespace

#define SWEEP_ERRNO(dll_, name_, result_, errno_)                            \
    SWEEP_FAILS_AS(dll_, ::name_, name_, Fails, #result_ ", errno " #errno_, \
                   return Errno(decltype(real(a...))(result_), errno_);)

// ---- kernel32: kernel objects ---------------------------------------------------------

SWEEP_RELEASES_OBJECT(kernel32, CloseHandle, 0, FALSE, ERROR_INVALID_HANDLE)
SWEEP_MAKES(kernel32, CreateEventA, NULL, ERROR_NOT_ENOUGH_MEMORY, Handle)
SWEEP_MAKES(kernel32, CreateEventW, NULL, ERROR_ACCESS_DENIED, Handle)
SWEEP_MAKES(kernel32, CreateMutexW, NULL, ERROR_ACCESS_DENIED, Handle)
SWEEP_MAKES(kernel32, CreateSemaphoreA, NULL, ERROR_NOT_ENOUGH_MEMORY, Handle)
SWEEP_MAKES(kernel32, CreateFileMappingW, NULL, ERROR_ACCESS_DENIED, Handle)
SWEEP_MAKES(kernel32, OpenFileMappingW, NULL, ERROR_FILE_NOT_FOUND, Handle)
SWEEP_RETURNS(kernel32, MapViewOfFile, NULL, ERROR_NOT_ENOUGH_MEMORY)
SWEEP_RELEASES(kernel32, UnmapViewOfFile, FALSE, ERROR_INVALID_ADDRESS)
SWEEP_TAG(kernel32, ::DuplicateHandle, DuplicateHandle)
template <>
struct Failure<DuplicateHandle_model> {
    static BOOL Make(HANDLE, HANDLE, HANDLE, LPHANDLE, DWORD, BOOL, DWORD) { return Error(FALSE, ERROR_ACCESS_DENIED); }
    static BOOL Pass(HANDLE from, HANDLE source, HANDLE to, LPHANDLE target, DWORD access, BOOL inherit,
                     DWORD options) {
        const BOOL made = DuplicateHandle_model::real(from, source, to, target, access, inherit, options);
        if (made && target && to == ::GetCurrentProcess()) NoteObject(ObjectKind::Handle, *target);
        return made;
    }
};
SWEEP_REGISTER(DuplicateHandle, Fails, "FALSE, ERROR_ACCESS_DENIED")
SWEEP_RETURNS(kernel32, GetHandleInformation, FALSE, ERROR_INVALID_HANDLE)
SWEEP_RETURNS(kernel32, SetHandleInformation, FALSE, ERROR_ACCESS_DENIED)
SWEEP_RETURNS(kernel32, SetEvent, FALSE, ERROR_INVALID_HANDLE)
SWEEP_RETURNS(kernel32, ResetEvent, FALSE, ERROR_INVALID_HANDLE)
SWEEP_RELEASES(kernel32, ReleaseMutex, FALSE, ERROR_NOT_OWNER)
SWEEP_RELEASES(kernel32, ReleaseSemaphore, FALSE, ERROR_TOO_MANY_POSTS)
SWEEP_RETURNS(kernel32, WaitForSingleObject, WAIT_FAILED, ERROR_INVALID_HANDLE)
SWEEP_RETURNS(kernel32, WaitForMultipleObjects, WAIT_FAILED, ERROR_INVALID_HANDLE)

// ---- kernel32: files and pipes ----------------------------------------------------------

SWEEP_MAKES(kernel32, CreateFileW, INVALID_HANDLE_VALUE, ERROR_ACCESS_DENIED, Handle)
SWEEP_MAKES(kernel32, ReOpenFile, INVALID_HANDLE_VALUE, ERROR_SHARING_VIOLATION, Handle)
SWEEP_FAILS_AS(kernel32, ::ReadFile, ReadFile, Fails, "FALSE, ERROR_READ_FAULT, nothing read", Put(Arg<3>(a...), 0);
               return Error(FALSE, ERROR_READ_FAULT);)
SWEEP_FAILS_AS(kernel32, ::WriteFile, WriteFile, Fails, "FALSE, ERROR_WRITE_FAULT, nothing written",
               Put(Arg<3>(a...), 0);
               return Error(FALSE, ERROR_WRITE_FAULT);)
SWEEP_RETURNS(kernel32, SetFilePointerEx, FALSE, ERROR_NEGATIVE_SEEK)
SWEEP_RETURNS(kernel32, SetFileInformationByHandle, FALSE, ERROR_ACCESS_DENIED)
SWEEP_RETURNS(kernel32, GetFinalPathNameByHandleW, 0, ERROR_PATH_NOT_FOUND)
SWEEP_RETURNS(kernel32, GetFullPathNameW, 0, ERROR_INVALID_NAME)
SWEEP_RETURNS(kernel32, CreateDirectoryW, FALSE, ERROR_ACCESS_DENIED)
SWEEP_RETURNS(kernel32, RemoveDirectoryW, FALSE, ERROR_SHARING_VIOLATION)
SWEEP_TAG(kernel32, ::CreatePipe, CreatePipe)
template <>
struct Failure<CreatePipe_model> {
    static BOOL Make(PHANDLE, PHANDLE, LPSECURITY_ATTRIBUTES, DWORD) { return Error(FALSE, ERROR_NOT_ENOUGH_MEMORY); }
    static BOOL Pass(PHANDLE read, PHANDLE write, LPSECURITY_ATTRIBUTES attributes, DWORD size) {
        const BOOL made = CreatePipe_model::real(read, write, attributes, size);
        if (made) {
            NoteObject(ObjectKind::Handle, *read);
            NoteObject(ObjectKind::Handle, *write);
        }
        return made;
    }
};
SWEEP_REGISTER(CreatePipe, Fails, "FALSE, ERROR_NOT_ENOUGH_MEMORY")
SWEEP_RETURNS(kernel32, WaitNamedPipeW, FALSE, ERROR_SEM_TIMEOUT)

// ---- kernel32: processes, threads, modules ----------------------------------------------

SWEEP_FAILS_AS(kernel32, ::CreateProcessW, CreateProcessW, Fails, "FALSE, ERROR_ACCESS_DENIED",
               return Error(FALSE, ERROR_ACCESS_DENIED);)
template <>
template <typename... A>
auto PassOn<CreateProcessW_model>::Pass(A... a) {
    const BOOL made = CreateProcessW_model::real(a...);
    PROCESS_INFORMATION* info = Arg<9>(a...);
    if (made && info) {
        NoteObject(ObjectKind::Handle, info->hProcess);
        NoteObject(ObjectKind::Handle, info->hThread);
    }
    return made;
}
SWEEP_MAKES(kernel32, OpenProcess, NULL, ERROR_ACCESS_DENIED, Handle)
SWEEP_RETURNS(kernel32, TerminateProcess, FALSE, ERROR_ACCESS_DENIED)
SWEEP_RETURNS(kernel32, GetExitCodeProcess, FALSE, ERROR_ACCESS_DENIED)
SWEEP_RETURNS(kernel32, GetProcessAffinityMask, FALSE, ERROR_ACCESS_DENIED)
SWEEP_RETURNS(kernel32, SetProcessAffinityMask, FALSE, ERROR_INVALID_PARAMETER)
SWEEP_MAKES(kernel32, CreateThread, NULL, ERROR_NOT_ENOUGH_MEMORY, Handle)
SWEEP_RETURNS(kernel32, ResumeThread, static_cast<DWORD>(-1), ERROR_INVALID_HANDLE)
SWEEP_RETURNS(kernel32, SuspendThread, static_cast<DWORD>(-1), ERROR_INVALID_HANDLE)
SWEEP_RETURNS(kernel32, GetThreadContext, FALSE, ERROR_ACCESS_DENIED)
SWEEP_RETURNS(kernel32, SetThreadContext, FALSE, ERROR_ACCESS_DENIED)
SWEEP_RETURNS(kernel32, GetThreadPriority, THREAD_PRIORITY_ERROR_RETURN, ERROR_INVALID_HANDLE)
SWEEP_RETURNS(kernel32, SetThreadPriority, FALSE, ERROR_ACCESS_DENIED)
SWEEP_RETURNS(kernel32, TlsAlloc, TLS_OUT_OF_INDEXES, ERROR_NO_MORE_ITEMS)
SWEEP_MAKES(kernel32, CreateToolhelp32Snapshot, INVALID_HANDLE_VALUE, ERROR_NOT_ENOUGH_MEMORY, Handle)
SWEEP_RETURNS(kernel32, Process32FirstW, FALSE, ERROR_NO_MORE_FILES)
SWEEP_RETURNS(kernel32, Process32NextW, FALSE, ERROR_NO_MORE_FILES)
SWEEP_RETURNS(kernel32, LoadLibraryA, NULL, ERROR_MOD_NOT_FOUND)
SWEEP_RETURNS(kernel32, LoadLibraryW, NULL, ERROR_MOD_NOT_FOUND)
SWEEP_RELEASES(kernel32, FreeLibrary, FALSE, ERROR_INVALID_HANDLE)
SWEEP_RETURNS(kernel32, GetModuleHandleA, NULL, ERROR_MOD_NOT_FOUND)
SWEEP_RETURNS(kernel32, GetModuleHandleW, NULL, ERROR_MOD_NOT_FOUND)
SWEEP_FAILS_AS(kernel32, ::GetModuleHandleExW, GetModuleHandleExW, Fails, "FALSE, ERROR_MOD_NOT_FOUND, no module",
               Put(Arg<2>(a...), nullptr);
               return Error(FALSE, ERROR_MOD_NOT_FOUND);)
SWEEP_RETURNS(kernel32, GetModuleFileNameW, 0, ERROR_MOD_NOT_FOUND)
// A procedure the module looks up is watched like its imports.
SWEEP_TAG(kernel32, ::GetProcAddress, GetProcAddress)
template <>
struct Failure<GetProcAddress_model> {
    static FARPROC Make(HMODULE, LPCSTR) { return Error(FARPROC{}, ERROR_PROC_NOT_FOUND); }
    static FARPROC Pass(HMODULE module, LPCSTR name) {
        return WatchedProcedure(module, name, GetProcAddress_model::real(module, name));
    }
};
SWEEP_REGISTER(GetProcAddress, Fails, "NULL, ERROR_PROC_NOT_FOUND")
SWEEP_RETURNS(kernel32, SetDllDirectoryW, FALSE, ERROR_INVALID_PARAMETER)
SWEEP_RETURNS(kernel32, AddVectoredExceptionHandler, NULL, ERROR_NOT_ENOUGH_MEMORY)
SWEEP_RELEASES(kernel32, RemoveVectoredExceptionHandler, 0, ERROR_INVALID_PARAMETER)
SWEEP_STATUS(kernel32, RegisterApplicationRestart, E_FAIL)
SWEEP_RETURNS(kernel32, GetEnvironmentVariableW, 0, ERROR_ENVVAR_NOT_FOUND)

// ---- kernel32: memory, resources, text ----------------------------------------------------

SWEEP_RETURNS(kernel32, GlobalAlloc, NULL, ERROR_NOT_ENOUGH_MEMORY)
SWEEP_RETURNS(kernel32, GlobalLock, NULL, ERROR_INVALID_HANDLE)
SWEEP_RELEASES(kernel32, GlobalUnlock, FALSE, ERROR_NOT_LOCKED)
SWEEP_FAILS_AS(kernel32, ::GlobalFree, GlobalFree, Releases, "released, then the block itself, ERROR_INVALID_HANDLE",
               real(a...);
               return Error(Arg<0>(a...), ERROR_INVALID_HANDLE);)
SWEEP_RETURNS(kernel32, LocalAlloc, NULL, ERROR_NOT_ENOUGH_MEMORY)
SWEEP_FAILS_AS(kernel32, ::LocalFree, LocalFree, Releases, "released, then the block itself, ERROR_INVALID_HANDLE",
               real(a...);
               return Error(Arg<0>(a...), ERROR_INVALID_HANDLE);)
SWEEP_RETURNS(kernel32, VirtualProtect, FALSE, ERROR_INVALID_ADDRESS)
SWEEP_RETURNS(kernel32, VirtualQuery, 0, ERROR_INVALID_PARAMETER)
SWEEP_RETURNS(kernel32, FindResourceW, NULL, ERROR_RESOURCE_NAME_NOT_FOUND)
SWEEP_RETURNS(kernel32, LoadResource, NULL, ERROR_RESOURCE_DATA_NOT_FOUND)
SWEEP_RETURNS(kernel32, LockResource, NULL, ERROR_RESOURCE_DATA_NOT_FOUND)
SWEEP_RETURNS(kernel32, SizeofResource, 0, ERROR_RESOURCE_DATA_NOT_FOUND)
SWEEP_RETURNS(kernel32, MultiByteToWideChar, 0, ERROR_NO_UNICODE_TRANSLATION)
SWEEP_RETURNS(kernel32, WideCharToMultiByte, 0, ERROR_NO_UNICODE_TRANSLATION)
SWEEP_RETURNS(kernel32, CompareStringOrdinal, 0, ERROR_INVALID_PARAMETER)
SWEEP_RETURNS(kernel32, IsDBCSLeadByteEx, FALSE, ERROR_INVALID_PARAMETER)
SWEEP_RETURNS(kernel32, FormatMessageA, 0, ERROR_MR_MID_NOT_FOUND)

SWEEP_CANNOT_FAIL(kernel32, GetLastError, "reads the thread's last error")
SWEEP_CANNOT_FAIL(kernel32, SetLastError, "writes the thread's last error")
SWEEP_CANNOT_FAIL(kernel32, GetCurrentProcess, "a constant pseudo-handle")
SWEEP_CANNOT_FAIL(kernel32, GetCurrentProcessId, "reads the process's id")
SWEEP_CANNOT_FAIL(kernel32, GetCurrentThread, "a constant pseudo-handle")
SWEEP_CANNOT_FAIL(kernel32, GetCurrentThreadId, "reads the thread's id")
SWEEP_CANNOT_FAIL(kernel32, GetCommandLineW, "the process's command line, always there")
SWEEP_CANNOT_FAIL(kernel32, GetStartupInfoW, "no result; copies the process's start-up information")
SWEEP_CANNOT_FAIL(kernel32, GetSystemTimeAsFileTime, "no result; reads the clock")
SWEEP_CANNOT_FAIL(kernel32, GetTickCount, "reads the clock")
SWEEP_CANNOT_FAIL(kernel32, GetTickCount64, "reads the clock")
SWEEP_CANNOT_FAIL(kernel32, Sleep, "no result")
SWEEP_CANNOT_FAIL(kernel32, IsDebuggerPresent, "answers a question")
SWEEP_CANNOT_FAIL(kernel32, OutputDebugStringA, "no result")
SWEEP_CANNOT_FAIL(kernel32, InitializeCriticalSection, "no result; cannot fail since Windows Vista")
SWEEP_CANNOT_FAIL(kernel32, DeleteCriticalSection, "no result")
SWEEP_CANNOT_FAIL(kernel32, EnterCriticalSection, "no result; cannot fail since Windows Vista")
SWEEP_CANNOT_FAIL(kernel32, LeaveCriticalSection, "no result")
SWEEP_CANNOT_FAIL(kernel32, AcquireSRWLockExclusive, "no result; allocates nothing")
SWEEP_CANNOT_FAIL(kernel32, ReleaseSRWLockExclusive, "no result")
SWEEP_CANNOT_FAIL(kernel32, TryEnterCriticalSection, "FALSE means another thread holds it, not a failure")
SWEEP_CANNOT_FAIL(kernel32, TlsGetValue, "fails only for an index TlsAlloc did not give")
SWEEP_CANNOT_FAIL(kernel32, TlsSetValue, "fails only for an index TlsAlloc did not give")
SWEEP_CANNOT_FAIL(kernel32, SetUnhandledExceptionFilter, "returns the filter it replaced")
SWEEP_CANNOT_FAIL(kernel32, RaiseException, "raises the exception; never returns as a failure")
SWEEP_CANNOT_FAIL(kernel32, ExitProcess, "does not return")
SWEEP_CANNOT_FAIL(kernel32, FreeLibraryAndExitThread, "does not return")
SWEEP_CANNOT_FAIL(kernel32, RtlCaptureContext, "the unwinder's: no result")
SWEEP_CANNOT_FAIL(kernel32, RtlLookupFunctionEntry, "the unwinder's: null is a leaf function, not a failure")
SWEEP_CANNOT_FAIL(kernel32, RtlUnwindEx, "the unwinder's: does not return")
SWEEP_CANNOT_FAIL(kernel32, RtlVirtualUnwind, "the unwinder's: walks one frame")
SWEEP_CANNOT_FAIL(kernel32, __C_specific_handler, "an exception handler, not a call")

// ---- the C run-time (msvcrt.dll) ---------------------------------------------------------

// The heap: every block the module allocates while watched is followed until it is freed.
template <typename R>
R NoMemory() noexcept {
    return Errno(R{}, ENOMEM);
}
SWEEP_TAG(msvcrt, ::malloc, malloc)
template <>
struct Failure<malloc_model> {
    static void* Make(size_t) { return NoMemory<void*>(); }
    static void* Pass(size_t bytes) {
        void* block = malloc_model::real(bytes);
        NoteAllocation(block, bytes);
        return block;
    }
};
SWEEP_REGISTER(malloc, Fails, "NULL, errno ENOMEM")
SWEEP_TAG(msvcrt, ::calloc, calloc)
template <>
struct Failure<calloc_model> {
    static void* Make(size_t, size_t) { return NoMemory<void*>(); }
    static void* Pass(size_t count, size_t size) {
        void* block = calloc_model::real(count, size);
        NoteAllocation(block, count * size);
        return block;
    }
};
SWEEP_REGISTER(calloc, Fails, "NULL, errno ENOMEM")
SWEEP_TAG(msvcrt, ::realloc, realloc)
template <>
struct Failure<realloc_model> {
    static void* Make(void*, size_t) { return NoMemory<void*>(); }
    static void* Pass(void* block, size_t bytes) {
        void* moved = realloc_model::real(block, bytes);
        if (moved || bytes == 0) NoteFree(block);
        NoteAllocation(moved, bytes);
        return moved;
    }
};
SWEEP_REGISTER(realloc, Fails, "NULL, errno ENOMEM, the block kept")
SWEEP_TAG(msvcrt, ::_strdup, _strdup)
template <>
struct Failure<_strdup_model> {
    static char* Make(const char*) { return NoMemory<char*>(); }
    static char* Pass(const char* text) {
        char* copy = _strdup_model::real(text);
        if (copy) NoteAllocation(copy, std::strlen(copy) + 1);
        return copy;
    }
};
SWEEP_REGISTER(_strdup, Fails, "NULL, errno ENOMEM")

// free cannot fail, but the heap's ledger must see it.
SWEEP_TAG(msvcrt, ::free, free)
template <>
struct Failure<free_model> {
    static void Pass(void* block) {
        NoteFree(block);
        free_model::real(block);
    }
};
SWEEP_REGISTER(free, CannotFail, "no result")

// Formatted output: the replacement forwards the arguments through the v-form of the
// function, from the same msvcrt.dll the module uses.
namespace {
template <typename V>
V MsvcrtFunction(const char* name) {
    return reinterpret_cast<V>(reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"msvcrt.dll"), name)));
}
int g_printf_id = -1, g_fprintf_id = -1, g_fwprintf_id = -1;
int __cdecl PrintfHook(const char* format, ...) {
    if (ShouldFail(g_printf_id)) return Errno(-1, EIO);
    static const auto vprintf_ = MsvcrtFunction<int(__cdecl*)(const char*, va_list)>("vprintf");
    va_list args;
    va_start(args, format);
    const int n = vprintf_(format, args);
    va_end(args);
    return n;
}
int __cdecl FprintfHook(FILE* stream, const char* format, ...) {
    if (ShouldFail(g_fprintf_id)) return Errno(-1, EIO);
    static const auto vfprintf_ = MsvcrtFunction<int(__cdecl*)(FILE*, const char*, va_list)>("vfprintf");
    va_list args;
    va_start(args, format);
    const int n = vfprintf_(stream, format, args);
    va_end(args);
    return n;
}
int __cdecl FwprintfHook(FILE* stream, const wchar_t* format, ...) {
    if (ShouldFail(g_fwprintf_id)) return Errno(-1, EIO);
    static const auto vfwprintf_ = MsvcrtFunction<int(__cdecl*)(FILE*, const wchar_t*, va_list)>("vfwprintf");
    va_list args;
    va_start(args, format);
    const int n = vfwprintf_(stream, format, args);
    va_end(args);
    return n;
}
void* g_unused_real = nullptr;  // the v-forms are taken from msvcrt.dll itself
const bool printf_registered = [] {
    g_printf_id = Register({"msvcrt.dll", "printf", Kind::Fails, "-1, errno EIO", reinterpret_cast<void*>(&PrintfHook),
                            &g_unused_real, -1});
    g_fprintf_id = Register({"msvcrt.dll", "fprintf", Kind::Fails, "-1, errno EIO",
                             reinterpret_cast<void*>(&FprintfHook), &g_unused_real, -1});
    g_fwprintf_id = Register({"msvcrt.dll", "fwprintf", Kind::Fails, "-1, errno EIO",
                              reinterpret_cast<void*>(&FwprintfHook), &g_unused_real, -1});
    return true;
}();
}  // namespace

SWEEP_ERRNO(msvcrt, vfprintf, -1, EIO)
SWEEP_ERRNO(msvcrt, fputc, EOF, EIO)
SWEEP_ERRNO(msvcrt, putc, EOF, EIO)
SWEEP_ERRNO(msvcrt, fputs, EOF, EIO)
SWEEP_ERRNO(msvcrt, fputwc, WEOF, EIO)
SWEEP_ERRNO(msvcrt, putwc, WEOF, EIO)
SWEEP_ERRNO(msvcrt, fwrite, 0, EIO)
SWEEP_ERRNO(msvcrt, fread, 0, EIO)
SWEEP_ERRNO(msvcrt, getc, EOF, EIO)
SWEEP_ERRNO(msvcrt, getwc, WEOF, EIO)
SWEEP_ERRNO(msvcrt, ungetc, EOF, EIO)
SWEEP_ERRNO(msvcrt, ungetwc, WEOF, EIO)
SWEEP_ERRNO(msvcrt, fflush, EOF, EIO)
SWEEP_FAILS_AS(msvcrt, ::fclose, fclose, Releases, "closed, then EOF, errno EIO", real(a...); return Errno(EOF, EIO);)
SWEEP_ERRNO(msvcrt, fopen, NULL, EACCES)
SWEEP_ERRNO(msvcrt, _wfopen, NULL, EACCES)
SWEEP_ERRNO(msvcrt, _fdopen, NULL, EMFILE)
SWEEP_ERRNO(msvcrt, fgetpos, -1, EBADF)
SWEEP_ERRNO(msvcrt, fsetpos, -1, EBADF)
SWEEP_ERRNO(msvcrt, setvbuf, -1, EINVAL)
SWEEP_ERRNO(msvcrt, _fileno, -1, EINVAL)
SWEEP_FAILS_AS(msvcrt, ::_close, _close, Releases, "closed, then -1, errno EBADF", real(a...); return Errno(-1, EBADF);)
SWEEP_ERRNO(msvcrt, _read, -1, EIO)
SWEEP_ERRNO(msvcrt, _write, -1, ENOSPC)
SWEEP_ERRNO(msvcrt, _lseeki64, -1, EINVAL)
SWEEP_ERRNO(msvcrt, _filelengthi64, -1, EBADF)
SWEEP_ERRNO(msvcrt, _fstat64, -1, EBADF)
SWEEP_ERRNO(msvcrt, _beginthreadex, 0, EAGAIN)
SWEEP_ERRNO(msvcrt, setlocale, NULL, EINVAL)
SWEEP_ERRNO(msvcrt, signal, SIG_ERR, EINVAL)
SWEEP_ERRNO(msvcrt, strftime, 0, ERANGE)
SWEEP_ERRNO(msvcrt, wcsftime, 0, ERANGE)
SWEEP_ERRNO(msvcrt, _onexit, NULL, ENOMEM)

SWEEP_CANNOT_FAIL(msvcrt, _errno, "the thread's errno")
SWEEP_CANNOT_FAIL(msvcrt, __iob_func, "the standard streams")
SWEEP_CANNOT_FAIL(msvcrt, ___lc_codepage_func, "the locale's code page")
SWEEP_CANNOT_FAIL(msvcrt, ___mb_cur_max_func, "the locale's longest character")
SWEEP_CANNOT_FAIL(msvcrt, __p__commode, "a run-time variable's address")
SWEEP_CANNOT_FAIL(msvcrt, __p__fmode, "a run-time variable's address")
SWEEP_CANNOT_FAIL(msvcrt, __p__wcmdln, "a run-time variable's address")
SWEEP_CANNOT_FAIL(msvcrt, localeconv, "the locale's numeric conventions")
SWEEP_CANNOT_FAIL(msvcrt, strerror, "a text for an error number")
SWEEP_CANNOT_FAIL(msvcrt, _lock, "no result")
SWEEP_CANNOT_FAIL(msvcrt, _unlock, "no result")
SWEEP_CANNOT_FAIL(msvcrt, _setjmp, "saves registers")
SWEEP_CANNOT_FAIL(msvcrt, _setjmp3, "saves registers")
SWEEP_CANNOT_FAIL(msvcrt, longjmp, "does not return")
SWEEP_CANNOT_FAIL(msvcrt, _ultoa, "formats a number into the caller's buffer")
SWEEP_CANNOT_FAIL(msvcrt, atoi, "reads a number; no failure result")
SWEEP_CANNOT_FAIL(msvcrt, abort, "does not return")
SWEEP_CANNOT_FAIL(msvcrt, exit, "does not return")
SWEEP_CANNOT_FAIL(msvcrt, _exit, "does not return")
SWEEP_CANNOT_FAIL(msvcrt, _assert, "does not return")
SWEEP_CANNOT_FAIL(msvcrt, _amsg_exit, "does not return")
SWEEP_CANNOT_FAIL(msvcrt, _endthreadex, "does not return")
SWEEP_CANNOT_FAIL(msvcrt, _cexit, "the program's end")
SWEEP_CANNOT_FAIL(msvcrt, _initterm, "the program's start")
SWEEP_CANNOT_FAIL(msvcrt, __set_app_type, "the program's start")
SWEEP_CANNOT_FAIL(msvcrt, __setusermatherr, "the program's start")
SWEEP_CANNOT_FAIL(msvcrt, __wgetmainargs, "the program's start, before any watch")
#define SWEEP_PURE(name_) SWEEP_CANNOT_FAIL(msvcrt, name_, "works on the caller's memory only")
SWEEP_PURE(memchr)
SWEEP_PURE(memcmp)
SWEEP_PURE(memcpy)
SWEEP_PURE(memmove)
SWEEP_PURE(memset)
SWEEP_PURE(strchr)
SWEEP_PURE(strcmp)
SWEEP_PURE(strncmp)
SWEEP_PURE(strlen)
SWEEP_PURE(strcoll)
SWEEP_PURE(strxfrm)
SWEEP_PURE(wcslen)
SWEEP_PURE(wcsncpy)
SWEEP_PURE(wcscoll)
SWEEP_PURE(wcsxfrm)
SWEEP_PURE(_wcsicmp)
SWEEP_PURE(iswctype)
SWEEP_PURE(iswspace)
SWEEP_PURE(towlower)
SWEEP_PURE(towupper)

// ---- user32 ---------------------------------------------------------------------------

SWEEP_RETURNS(user32, RegisterClassExW, 0, ERROR_NOT_ENOUGH_MEMORY)
SWEEP_RETURNS(user32, CreateWindowExW, NULL, ERROR_NOT_ENOUGH_MEMORY)
SWEEP_RELEASES(user32, DestroyWindow, FALSE, ERROR_ACCESS_DENIED)
SWEEP_RETURNS(user32, DialogBoxParamW, -1, ERROR_NOT_ENOUGH_MEMORY)
SWEEP_RETURNS(user32, EndDialog, FALSE, ERROR_INVALID_WINDOW_HANDLE)
SWEEP_RETURNS(user32, GetMessageW, -1, ERROR_INVALID_WINDOW_HANDLE)
SWEEP_RETURNS(user32, PostMessageW, FALSE, ERROR_NOT_ENOUGH_QUOTA)
SWEEP_RETURNS(user32, RegisterWindowMessageW, 0, ERROR_NOT_ENOUGH_MEMORY)
SWEEP_RETURNS(user32, SetTimer, 0, ERROR_NOT_ENOUGH_MEMORY)
SWEEP_RELEASES(user32, KillTimer, FALSE, ERROR_INVALID_PARAMETER)
SWEEP_RETURNS(user32, SetPropW, FALSE, ERROR_NOT_ENOUGH_MEMORY)
SWEEP_RELEASES(user32, RemovePropW, NULL, ERROR_NOT_FOUND)
SWEEP_RETURNS(user32, GetWindowLongW, 0, ERROR_INVALID_WINDOW_HANDLE)
SWEEP_RETURNS(user32, SetWindowLongW, 0, ERROR_ACCESS_DENIED)
SWEEP_RETURNS(user32, GetClassLongW, 0, ERROR_INVALID_WINDOW_HANDLE)
SWEEP_RETURNS(user32, SetClassLongW, 0, ERROR_ACCESS_DENIED)
#if defined(_WIN64)
SWEEP_RETURNS(user32, GetWindowLongPtrW, 0, ERROR_INVALID_WINDOW_HANDLE)
SWEEP_RETURNS(user32, SetWindowLongPtrW, 0, ERROR_ACCESS_DENIED)
SWEEP_RETURNS(user32, GetClassLongPtrW, 0, ERROR_INVALID_WINDOW_HANDLE)
SWEEP_RETURNS(user32, SetClassLongPtrW, 0, ERROR_ACCESS_DENIED)
#endif
SWEEP_RETURNS(user32, GetWindow, NULL, ERROR_INVALID_WINDOW_HANDLE)
SWEEP_RETURNS(user32, GetDlgItem, NULL, ERROR_CONTROL_ID_NOT_FOUND)
SWEEP_RETURNS(user32, GetDlgCtrlID, 0, ERROR_INVALID_WINDOW_HANDLE)
SWEEP_RETURNS(user32, GetWindowThreadProcessId, 0, ERROR_INVALID_WINDOW_HANDLE)
SWEEP_RETURNS(user32, GetClassNameW, 0, ERROR_INVALID_WINDOW_HANDLE)
SWEEP_RETURNS(user32, GetWindowTextLengthW, 0, ERROR_INVALID_WINDOW_HANDLE)
SWEEP_RETURNS(user32, GetWindowTextW, 0, ERROR_INVALID_WINDOW_HANDLE)
SWEEP_RETURNS(user32, InternalGetWindowText, 0, ERROR_INVALID_WINDOW_HANDLE)
SWEEP_RETURNS(user32, SetDlgItemTextW, FALSE, ERROR_NOT_ENOUGH_MEMORY)
SWEEP_RETURNS(user32, GetClientRect, FALSE, ERROR_INVALID_WINDOW_HANDLE)
SWEEP_RETURNS(user32, MapWindowPoints, 0, ERROR_INVALID_WINDOW_HANDLE)
SWEEP_RETURNS(user32, MoveWindow, FALSE, ERROR_INVALID_WINDOW_HANDLE)
SWEEP_RETURNS(user32, SetWindowPos, FALSE, ERROR_INVALID_WINDOW_HANDLE)
// A region set is the system's from then on.
SWEEP_TAG(user32, ::SetWindowRgn, SetWindowRgn)
template <>
struct Failure<SetWindowRgn_model> {
    static int Make(HWND, HRGN, BOOL) { return Error(0, ERROR_INVALID_WINDOW_HANDLE); }
    static int Pass(HWND hwnd, HRGN region, BOOL redraw) {
        const int set = SetWindowRgn_model::real(hwnd, region, redraw);
        if (set) NoteRelease(region);
        return set;
    }
};
SWEEP_REGISTER(SetWindowRgn, Fails, "0, ERROR_INVALID_WINDOW_HANDLE")
SWEEP_RETURNS(user32, SetMenu, FALSE, ERROR_INVALID_WINDOW_HANDLE)
SWEEP_RETURNS(user32, GetSystemMenu, NULL, ERROR_NOT_ENOUGH_MEMORY)
SWEEP_RETURNS(user32, AppendMenuW, FALSE, ERROR_NOT_ENOUGH_MEMORY)
SWEEP_RETURNS(user32, InvalidateRect, FALSE, ERROR_INVALID_WINDOW_HANDLE)
SWEEP_RETURNS(user32, UpdateWindow, FALSE, ERROR_INVALID_WINDOW_HANDLE)
SWEEP_RETURNS(user32, TrackMouseEvent, FALSE, ERROR_INVALID_WINDOW_HANDLE)
SWEEP_RETURNS(user32, GetCursorPos, FALSE, ERROR_ACCESS_DENIED)
SWEEP_MAKES(user32, BeginPaint, NULL, ERROR_INVALID_WINDOW_HANDLE, Gdi)
SWEEP_TAG(user32, ::EndPaint, EndPaint)
template <>
struct Failure<EndPaint_model> {
    static BOOL Pass(HWND hwnd, const PAINTSTRUCT* paint) {
        if (paint) NoteRelease(paint->hdc);
        return EndPaint_model::real(hwnd, paint);
    }
};
SWEEP_REGISTER(EndPaint, CannotFail, "always nonzero")
SWEEP_MAKES(user32, GetDC, NULL, ERROR_NOT_ENOUGH_MEMORY, Gdi)
SWEEP_RELEASES_OBJECT(user32, ReleaseDC, 1, 0, ERROR_INVALID_HANDLE)
SWEEP_RETURNS(user32, FillRect, 0, ERROR_INVALID_HANDLE)
SWEEP_RETURNS(user32, DrawTextW, 0, ERROR_INVALID_HANDLE)
SWEEP_RETURNS(user32, DrawIcon, FALSE, ERROR_INVALID_HANDLE)
SWEEP_MAKES(user32, CreateIconIndirect, NULL, ERROR_NOT_ENOUGH_MEMORY, Icon)
SWEEP_RELEASES_OBJECT(user32, DestroyIcon, 0, FALSE, ERROR_INVALID_CURSOR_HANDLE)
SWEEP_RETURNS(user32, LoadIconW, NULL, ERROR_RESOURCE_NAME_NOT_FOUND)
SWEEP_RETURNS(user32, LoadCursorW, NULL, ERROR_RESOURCE_NAME_NOT_FOUND)
// A picture loaded without LR_SHARED is the module's to destroy.
SWEEP_TAG(user32, ::LoadImageW, LoadImageW)
template <>
struct Failure<LoadImageW_model> {
    static HANDLE Make(HINSTANCE, LPCWSTR, UINT, int, int, UINT) {
        return Error(HANDLE{}, ERROR_RESOURCE_NAME_NOT_FOUND);
    }
    static HANDLE Pass(HINSTANCE module, LPCWSTR name, UINT type, int cx, int cy, UINT flags) {
        HANDLE made = LoadImageW_model::real(module, name, type, cx, cy, flags);
        if (!(flags & LR_SHARED)) NoteObject(type == IMAGE_BITMAP ? ObjectKind::Gdi : ObjectKind::Icon, made);
        return made;
    }
};
SWEEP_REGISTER(LoadImageW, Fails, "NULL, ERROR_RESOURCE_NAME_NOT_FOUND")
SWEEP_RETURNS(user32, LoadStringW, 0, ERROR_RESOURCE_NAME_NOT_FOUND)
SWEEP_RETURNS(user32, MessageBoxW, 0, ERROR_NOT_ENOUGH_MEMORY)
SWEEP_FAILS_AS(user32, ::GetSystemMetrics, GetSystemMetrics, Fails, "0 (no extended error)", return 0;)

SWEEP_CANNOT_FAIL(user32, SendMessageW,
                  "the window procedure's result; the documented failure (a message blocked between integrity "
                  "levels) cannot happen inside one process")
SWEEP_CANNOT_FAIL(user32, DispatchMessageW, "the window procedure's result")
SWEEP_CANNOT_FAIL(user32, CallWindowProcW, "the window procedure's result")
SWEEP_CANNOT_FAIL(user32, DefWindowProcW, "the default handling's result")
SWEEP_CANNOT_FAIL(user32, TranslateMessage, "answers whether a character message was made")
SWEEP_CANNOT_FAIL(user32, ShowWindow, "returns whether the window was visible before")
SWEEP_CANNOT_FAIL(user32, EnableWindow, "returns whether the window was disabled before")
SWEEP_CANNOT_FAIL(user32, SetCursor, "returns the cursor it replaced")
SWEEP_CANNOT_FAIL(user32, GetDesktopWindow, "the desktop window, always there")
SWEEP_CANNOT_FAIL(user32, GetSysColor, "a colour of the system's table")
SWEEP_CANNOT_FAIL(user32, IsWindow, "answers a question")
SWEEP_CANNOT_FAIL(user32, GetPropW, "a lookup: null only for a property never set")
SWEEP_CANNOT_FAIL(user32, IsWindowVisible, "answers a question")
SWEEP_CANNOT_FAIL(user32, IsIconic, "answers a question")
SWEEP_CANNOT_FAIL(user32, PtInRect, "geometry on the caller's values")

// ---- gdi32 ----------------------------------------------------------------------------
// GDI reports most failures by its result alone.

SWEEP_MAKES(gdi32, CreateCompatibleDC, NULL, ERROR_NOT_ENOUGH_MEMORY, Gdi)
SWEEP_MAKES(gdi32, CreateCompatibleBitmap, NULL, ERROR_NOT_ENOUGH_MEMORY, Gdi)
SWEEP_TAG(gdi32, ::CreateDIBSection, CreateDIBSection)
template <>
struct Failure<CreateDIBSection_model> {
    static HBITMAP Make(HDC, const BITMAPINFO*, UINT, void** bits, HANDLE, DWORD) {
        Put(bits, nullptr);
        return Error(HBITMAP{}, ERROR_NOT_ENOUGH_MEMORY);
    }
    static HBITMAP Pass(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD offset) {
        HBITMAP made = CreateDIBSection_model::real(dc, info, usage, bits, section, offset);
        NoteObject(ObjectKind::Gdi, made);
        return made;
    }
};
SWEEP_REGISTER(CreateDIBSection, Fails, "NULL, ERROR_NOT_ENOUGH_MEMORY, no bits")
SWEEP_MAKES(gdi32, CreateFontIndirectW, NULL, ERROR_NOT_ENOUGH_MEMORY, Gdi)
SWEEP_MAKES(gdi32, CreateRoundRectRgn, NULL, ERROR_NOT_ENOUGH_MEMORY, Gdi)
SWEEP_MAKES(gdi32, CreateSolidBrush, NULL, ERROR_NOT_ENOUGH_MEMORY, Gdi)
SWEEP_RETURNS(gdi32, GetStockObject, NULL, ERROR_INVALID_PARAMETER)
SWEEP_RELEASES_OBJECT(gdi32, DeleteDC, 0, FALSE, ERROR_INVALID_HANDLE)
SWEEP_RELEASES_OBJECT(gdi32, DeleteObject, 0, FALSE, ERROR_INVALID_HANDLE)
SWEEP_RETURNS(gdi32, SelectObject, NULL, ERROR_INVALID_HANDLE)
SWEEP_RETURNS(gdi32, BitBlt, FALSE, ERROR_INVALID_HANDLE)
SWEEP_RETURNS(gdi32, StretchBlt, FALSE, ERROR_INVALID_HANDLE)
SWEEP_RETURNS(gdi32, GetObjectW, 0, ERROR_INVALID_HANDLE)
SWEEP_RETURNS(gdi32, GetDeviceCaps, 0, ERROR_INVALID_HANDLE)
SWEEP_RETURNS(gdi32, GetClipBox, ERROR, ERROR_INVALID_HANDLE)
SWEEP_RETURNS(gdi32, GetTextExtentPoint32W, FALSE, ERROR_INVALID_HANDLE)
SWEEP_RETURNS(gdi32, GetTextMetricsW, FALSE, ERROR_INVALID_HANDLE)
SWEEP_RETURNS(gdi32, GetBkColor, CLR_INVALID, ERROR_INVALID_HANDLE)
SWEEP_RETURNS(gdi32, SetBkColor, CLR_INVALID, ERROR_INVALID_HANDLE)
SWEEP_RETURNS(gdi32, SetTextColor, CLR_INVALID, ERROR_INVALID_HANDLE)
SWEEP_RETURNS(gdi32, SetBkMode, 0, ERROR_INVALID_HANDLE)
SWEEP_RETURNS(gdi32, GetMapMode, 0, ERROR_INVALID_HANDLE)
SWEEP_RETURNS(gdi32, SetMapMode, 0, ERROR_INVALID_HANDLE)
SWEEP_RETURNS(gdi32, SetStretchBltMode, 0, ERROR_INVALID_HANDLE)
SWEEP_RETURNS(gdi32, GetViewportExtEx, FALSE, ERROR_INVALID_HANDLE)
SWEEP_RETURNS(gdi32, SetViewportExtEx, FALSE, ERROR_INVALID_HANDLE)
SWEEP_RETURNS(gdi32, GetWindowExtEx, FALSE, ERROR_INVALID_HANDLE)
SWEEP_RETURNS(gdi32, SetWindowExtEx, FALSE, ERROR_INVALID_HANDLE)
SWEEP_RETURNS(gdi32, SetWindowOrgEx, FALSE, ERROR_INVALID_HANDLE)
SWEEP_RETURNS(gdi32, LPtoDP, FALSE, ERROR_INVALID_HANDLE)
SWEEP_RETURNS(msimg32, AlphaBlend, FALSE, ERROR_INVALID_HANDLE)

// ---- GDI+ (its flat API: a Status, no last error) ------------------------------------------

#define SWEEP_GDIPLUS(name_, status_) \
    SWEEP_FAILS_AS(gdiplus, Gdiplus::DllExports::name_, name_, Fails, "Gdiplus::" #status_, return Gdiplus::status_;)
// A creating call: the status, and no object.
#define SWEEP_GDIPLUS_MAKES(name_, out_, kind_, status_)                                                   \
    SWEEP_TAG(gdiplus, Gdiplus::DllExports::name_, name_)                                                  \
    template <>                                                                                            \
    struct Failure<name_##_model> {                                                                        \
        template <typename... A>                                                                           \
        static Gdiplus::GpStatus Make(A... a) {                                                            \
            Put(Arg<out_>(a...), nullptr);                                                                 \
            return Gdiplus::status_;                                                                       \
        }                                                                                                  \
        template <typename... A>                                                                           \
        static Gdiplus::GpStatus Pass(A... a) {                                                            \
            const Gdiplus::GpStatus status = name_##_model::real(a...);                                    \
            if (status == Gdiplus::Ok && Arg<out_>(a...)) NoteObject(ObjectKind::kind_, *Arg<out_>(a...)); \
            return status;                                                                                 \
        }                                                                                                  \
    };                                                                                                     \
    SWEEP_REGISTER(name_, Fails, "Gdiplus::" #status_ ", no object")
#define SWEEP_GDIPLUS_RELEASES(name_)                     \
    SWEEP_TAG(gdiplus, Gdiplus::DllExports::name_, name_) \
    template <>                                           \
    struct Failure<name_##_model> {                       \
        template <typename... A>                          \
        static Gdiplus::GpStatus Make(A... a) {           \
            Pass(a...);                                   \
            return Gdiplus::GenericError;                 \
        }                                                 \
        template <typename... A>                          \
        static Gdiplus::GpStatus Pass(A... a) {           \
            NoteRelease(Arg<0>(a...));                    \
            return name_##_model::real(a...);             \
        }                                                 \
    };                                                    \
    SWEEP_REGISTER(name_, Releases, "released, then Gdiplus::GenericError")

SWEEP_FAILS_AS(gdiplus, Gdiplus::GdiplusStartup, GdiplusStartup, Fails, "Gdiplus::GenericError, no token",
               Put(Arg<0>(a...), 0);
               return Gdiplus::GenericError;)
SWEEP_CANNOT_FAIL(gdiplus, GdiplusShutdown, "no result")
// The memory GDI+'s C++ classes are made in.
SWEEP_TAG(gdiplus, Gdiplus::DllExports::GdipAlloc, GdipAlloc)
template <>
struct Failure<GdipAlloc_model> {
    static void* Make(size_t) { return nullptr; }
    static void* Pass(size_t bytes) {
        void* block = GdipAlloc_model::real(bytes);
        NoteObject(ObjectKind::GdiplusMemory, block);
        return block;
    }
};
SWEEP_REGISTER(GdipAlloc, Fails, "NULL")
SWEEP_TAG(gdiplus, Gdiplus::DllExports::GdipFree, GdipFree)
template <>
struct Failure<GdipFree_model> {
    static void Pass(void* block) {
        NoteRelease(block);
        GdipFree_model::real(block);
    }
};
SWEEP_REGISTER(GdipFree, CannotFail, "no result")
SWEEP_GDIPLUS_MAKES(GdipCreateBitmapFromStream, 1, Gdiplus, OutOfMemory)
SWEEP_GDIPLUS_MAKES(GdipCreateBitmapFromFile, 1, Gdiplus, OutOfMemory)
SWEEP_GDIPLUS_MAKES(GdipCreateBitmapFromScan0, 5, Gdiplus, OutOfMemory)
SWEEP_GDIPLUS_MAKES(GdipLoadImageFromStream, 1, Gdiplus, OutOfMemory)
SWEEP_GDIPLUS_MAKES(GdipCloneImage, 1, Gdiplus, OutOfMemory)
SWEEP_GDIPLUS_MAKES(GdipCloneBrush, 1, Gdiplus, OutOfMemory)
SWEEP_GDIPLUS_MAKES(GdipCreateFont, 4, Gdiplus, OutOfMemory)
SWEEP_GDIPLUS_MAKES(GdipCreateFromHDC, 1, Gdiplus, OutOfMemory)
SWEEP_GDIPLUS_MAKES(GdipCreateSolidFill, 1, Gdiplus, OutOfMemory)
SWEEP_GDIPLUS_MAKES(GdipCreatePath, 1, Gdiplus, OutOfMemory)
SWEEP_GDIPLUS_MAKES(GdipGetImageGraphicsContext, 1, Gdiplus, OutOfMemory)
SWEEP_GDIPLUS_MAKES(GdipCreateHBITMAPFromBitmap, 1, Gdi, OutOfMemory)
SWEEP_GDIPLUS_MAKES(GdipCreateFontFamilyFromName, 2, Gdiplus, FontFamilyNotFound)
SWEEP_GDIPLUS_RELEASES(GdipDisposeImage)
SWEEP_GDIPLUS_RELEASES(GdipDeleteGraphics)
SWEEP_GDIPLUS_RELEASES(GdipDeleteBrush)
SWEEP_GDIPLUS_RELEASES(GdipDeleteFont)
SWEEP_GDIPLUS_RELEASES(GdipDeleteFontFamily)
SWEEP_GDIPLUS_RELEASES(GdipDeletePath)
SWEEP_FAILS_AS(gdiplus, Gdiplus::DllExports::GdipBitmapUnlockBits, GdipBitmapUnlockBits, Releases,
               "unlocked, then Gdiplus::GenericError", real(a...);
               return Gdiplus::GenericError;)
SWEEP_GDIPLUS(GdipBitmapLockBits, Win32Error)
SWEEP_GDIPLUS(GdipDrawImageI, GenericError)
SWEEP_GDIPLUS(GdipDrawImageRectI, GenericError)
SWEEP_GDIPLUS(GdipDrawImagePointRectI, GenericError)
SWEEP_GDIPLUS(GdipDrawImageRectRectI, GenericError)
SWEEP_GDIPLUS(GdipDrawString, GenericError)
SWEEP_GDIPLUS(GdipGraphicsClear, GenericError)
SWEEP_GDIPLUS(GdipFillPath, GenericError)
SWEEP_GDIPLUS(GdipAddPathArc, OutOfMemory)
SWEEP_GDIPLUS(GdipAddPathLine, OutOfMemory)
SWEEP_GDIPLUS(GdipSetSmoothingMode, GenericError)
SWEEP_GDIPLUS(GdipSetTextRenderingHint, GenericError)
SWEEP_GDIPLUS(GdipGetImageWidth, GenericError)
SWEEP_GDIPLUS(GdipGetImageHeight, GenericError)
SWEEP_GDIPLUS(GdipGetImagePixelFormat, GenericError)

// ---- COM, the shell ---------------------------------------------------------------------

SWEEP_STATUS(ole32, CoInitializeEx, RPC_E_CHANGED_MODE)
SWEEP_CANNOT_FAIL(ole32, CoUninitialize, "no result")
SWEEP_FAILS_AS(ole32, ::CoCreateInstance, CoCreateInstance, Fails, "REGDB_E_CLASSNOTREG, no object",
               Put(Arg<4>(a...), nullptr);
               return REGDB_E_CLASSNOTREG;)
SWEEP_FAILS_AS(ole32, ::CreateStreamOnHGlobal, CreateStreamOnHGlobal, Fails, "E_OUTOFMEMORY, no stream",
               Put(Arg<2>(a...), nullptr);
               return E_OUTOFMEMORY;)
SWEEP_CANNOT_FAIL(ole32, CoTaskMemFree, "no result")
SWEEP_RETURNS(oleaut32, SysAllocStringLen, NULL, ERROR_NOT_ENOUGH_MEMORY)
SWEEP_CANNOT_FAIL(oleaut32, SysFreeString, "no result")
SWEEP_CANNOT_FAIL(oleaut32, VariantInit, "no result")
SWEEP_FAILS_AS(oleaut32, ::VariantClear, VariantClear, Releases, "cleared, then DISP_E_BADVARTYPE", real(a...);
               return DISP_E_BADVARTYPE;)
SWEEP_RETURNS(shell32, Shell_NotifyIconW, FALSE, ERROR_TIMEOUT)
SWEEP_FAILS_AS(shell32, ::SHGetKnownFolderPath, SHGetKnownFolderPath, Fails, "E_FAIL, no path",
               Put(Arg<3>(a...), nullptr);
               return E_FAIL;)
SWEEP_RETURNS(shell32, SHGetPathFromIDListW, FALSE, ERROR_INVALID_PARAMETER)
SWEEP_RETURNS(shell32, SHBrowseForFolderW, NULL, ERROR_CANCELLED)
SWEEP_RETURNS(shell32, DragQueryFileW, 0, ERROR_INVALID_HANDLE)
SWEEP_CANNOT_FAIL(shell32, DragAcceptFiles, "no result")
SWEEP_CANNOT_FAIL(shell32, DragFinish, "no result")
SWEEP_RETURNS(shlwapi, PathFileExistsW, FALSE, ERROR_FILE_NOT_FOUND)
SWEEP_RETURNS(shlwapi, PathIsDirectoryW, FALSE, ERROR_FILE_NOT_FOUND)
SWEEP_CANNOT_FAIL(shlwapi, PathIsRootW, "examines the text only")
SWEEP_RETURNS(comctl32, InitCommonControlsEx, FALSE, ERROR_NOT_ENOUGH_MEMORY)

// ---- the registry, security, CryptoAPI, WinTrust, versions ------------------------------------

SWEEP_FAILS_AS(advapi32, ::RegOpenKeyExW, RegOpenKeyExW, Fails, "ERROR_ACCESS_DENIED, no key",
               Put(Arg<4>(a...), nullptr);
               return static_cast<LSTATUS>(ERROR_ACCESS_DENIED);)
SWEEP_STATUS(advapi32, RegQueryValueExW, ERROR_FILE_NOT_FOUND)
SWEEP_FAILS_AS(advapi32, ::RegCloseKey, RegCloseKey, Releases, "closed, then ERROR_INVALID_HANDLE", real(a...);
               return static_cast<LSTATUS>(ERROR_INVALID_HANDLE);)
SWEEP_RETURNS(advapi32, ConvertStringSecurityDescriptorToSecurityDescriptorW, FALSE, ERROR_NOT_ENOUGH_MEMORY)
SWEEP_RETURNS(advapi32, CryptAcquireContextW, FALSE, NTE_PROVIDER_DLL_FAIL)
SWEEP_RELEASES(advapi32, CryptReleaseContext, FALSE, NTE_BAD_UID)
SWEEP_RETURNS(advapi32, CryptCreateHash, FALSE, NTE_NO_MEMORY)
SWEEP_RELEASES(advapi32, CryptDestroyHash, FALSE, NTE_BAD_HASH)
SWEEP_RETURNS(advapi32, CryptHashData, FALSE, NTE_BAD_HASH)
SWEEP_RETURNS(advapi32, CryptGetHashParam, FALSE, NTE_BAD_HASH)
SWEEP_RETURNS(advapi32, CryptGenRandom, FALSE, NTE_FAIL)
// A name that cannot be had is the empty text (one character, the NUL).
SWEEP_FAILS_AS(crypt32, ::CertGetNameStringW, CertGetNameStringW, Fails, "the empty name (1)",
               if (Arg<4>(a...) && Arg<5>(a...) > 0) Arg<4>(a...)[0] = L'\0';
               return DWORD{1};)
SWEEP_STATUS(wintrust, WinVerifyTrust, TRUST_E_NOSIGNATURE)
SWEEP_RETURNS(wintrust, WTHelperProvDataFromStateData, NULL, ERROR_INVALID_PARAMETER)
SWEEP_RETURNS(wintrust, WTHelperGetProvSignerFromChain, NULL, ERROR_INVALID_PARAMETER)
SWEEP_RETURNS(wintrust, WTHelperGetProvCertFromChain, NULL, ERROR_INVALID_PARAMETER)
SWEEP_RETURNS(version, GetFileVersionInfoSizeW, 0, ERROR_RESOURCE_TYPE_NOT_FOUND)
SWEEP_RETURNS(version, GetFileVersionInfoW, FALSE, ERROR_RESOURCE_TYPE_NOT_FOUND)
SWEEP_RETURNS(version, VerQueryValueW, FALSE, ERROR_RESOURCE_TYPE_NOT_FOUND)

// ---- WinHTTP ---------------------------------------------------------------------------------

SWEEP_RETURNS(winhttp, WinHttpOpen, NULL, ERROR_NOT_ENOUGH_MEMORY)
SWEEP_RETURNS(winhttp, WinHttpConnect, NULL, ERROR_WINHTTP_NAME_NOT_RESOLVED)
SWEEP_RETURNS(winhttp, WinHttpOpenRequest, NULL, ERROR_NOT_ENOUGH_MEMORY)
SWEEP_RETURNS(winhttp, WinHttpSetOption, FALSE, ERROR_WINHTTP_INCORRECT_HANDLE_STATE)
SWEEP_RETURNS(winhttp, WinHttpSendRequest, FALSE, ERROR_WINHTTP_CANNOT_CONNECT)
SWEEP_RETURNS(winhttp, WinHttpReceiveResponse, FALSE, ERROR_WINHTTP_TIMEOUT)
SWEEP_RETURNS(winhttp, WinHttpQueryHeaders, FALSE, ERROR_WINHTTP_HEADER_NOT_FOUND)
SWEEP_RETURNS(winhttp, WinHttpQueryDataAvailable, FALSE, ERROR_WINHTTP_CONNECTION_ERROR)
SWEEP_FAILS_AS(winhttp, ::WinHttpReadData, WinHttpReadData, Fails,
               "FALSE, ERROR_WINHTTP_CONNECTION_ERROR, nothing read", Put(Arg<3>(a...), 0);
               return Error(FALSE, ERROR_WINHTTP_CONNECTION_ERROR);)
SWEEP_RELEASES(winhttp, WinHttpCloseHandle, FALSE, ERROR_WINHTTP_INCORRECT_HANDLE_STATE)

// ---- process, window and network queries ---------------------------------------------------------

SWEEP_RETURNS(psapi, GetProcessImageFileNameW, 0, ERROR_ACCESS_DENIED)
SWEEP_STATUS(iphlpapi, GetAdaptersInfo, static_cast<ULONG>(ERROR_NO_DATA))

// ---- the engine SDK: its C functions answer an error code ------------------------------------------

#define SWEEP_ENGINE(name_) SWEEP_STATUS(zegoexpressengine, name_, ZEGO_ERR_INTERNAL)
SWEEP_ENGINE(zego_express_engine_init)
SWEEP_ENGINE(zego_express_engine_uninit_async)
SWEEP_ENGINE(zego_express_set_engine_config)
SWEEP_ENGINE(zego_express_set_log_config)
SWEEP_ENGINE(zego_express_login_room)
SWEEP_ENGINE(zego_express_login_multi_room)
SWEEP_ENGINE(zego_express_switch_room)
SWEEP_ENGINE(zego_express_logout_room)
SWEEP_ENGINE(zego_express_start_publishing_stream)
SWEEP_ENGINE(zego_express_stop_publishing_stream)
SWEEP_ENGINE(zego_express_mute_publish_stream_audio)
SWEEP_ENGINE(zego_express_start_playing_stream)
SWEEP_ENGINE(zego_express_stop_playing_stream)
SWEEP_ENGINE(zego_express_set_audio_config_by_channel)
SWEEP_ENGINE(zego_express_set_audio_capture_stereo_mode)
SWEEP_ENGINE(zego_express_enable_aec)
SWEEP_ENGINE(zego_express_enable_agc)
SWEEP_ENGINE(zego_express_enable_ans)
SWEEP_ENGINE(zego_express_enable_transient_ans)
SWEEP_ENGINE(zego_express_start_sound_level_monitor)
SWEEP_ENGINE(zego_express_stop_sound_level_monitor)
SWEEP_ENGINE(zego_express_mute_microphone)
SWEEP_ENGINE(zego_express_mute_speaker)
SWEEP_ENGINE(zego_express_is_microphone_muted)
SWEEP_ENGINE(zego_express_is_speaker_muted)
SWEEP_ENGINE(zego_express_set_audio_device_volume)
SWEEP_FAILS_AS(zegoexpressengine, ::zego_express_get_default_audio_device_id, zego_express_get_default_audio_device_id,
               Fails, "ZEGO_ERR_INTERNAL, an empty id", if (Arg<1>(a...) && Arg<2>(a...) > 0) Arg<1>(a...)[0] = '\0';
               return int32_t{ZEGO_ERR_INTERNAL};)
SWEEP_ENGINE(zego_express_get_audio_device_volume)
SWEEP_CANNOT_FAIL(zegoexpressengine, zego_register_api_called_result_callback, "no result")
SWEEP_CANNOT_FAIL(zegoexpressengine, zego_register_recv_windows_message_callback, "no result")
SWEEP_CANNOT_FAIL(zegoexpressengine, zego_express_post_windows_message, "no result")

}  // namespace testsupport::sweep::detail
