#pragma once
// A test program that includes this ends with a failing exit code when any of its threads
// crashes. Under Wine an unhandled exception starts the debugger, which ends the process
// with exit code 0, so a crash after the last check (a library's thread running unloaded
// code, a copy past a buffer) would pass for success.

#include <cstdio>

#include <windows.h>

namespace testsupport {

inline LONG WINAPI ExitOnCrash(EXCEPTION_POINTERS* info) {
    const auto code = static_cast<unsigned long>(info && info->ExceptionRecord ? info->ExceptionRecord->ExceptionCode : 0);
    std::fprintf(stderr, "crash: unhandled exception 0x%08lx; the test program ends\n", code);
    std::fflush(stderr);
    ::TerminateProcess(::GetCurrentProcess(), 3);
    return EXCEPTION_EXECUTE_HANDLER;
}

inline const bool kCrashesFailTheTest = (::SetUnhandledExceptionFilter(ExitOnCrash), true);

}  // namespace testsupport
