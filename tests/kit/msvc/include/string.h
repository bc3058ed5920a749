/* See stdio.h: msvcrt.dll's string functions in place of the MSVC C library header. */
#ifndef KIT_MSVC_STRING_H
#define KIT_MSVC_STRING_H
#include <stddef.h>
#ifdef __cplusplus
extern "C" {
#endif
int __cdecl strcmp(const char* a, const char* b);
size_t __cdecl strlen(const char* s);
void* __cdecl memcpy(void* to, const void* from, size_t n);
void* __cdecl memset(void* to, int value, size_t n);
#ifdef __cplusplus
const wchar_t* __cdecl wcsstr(const wchar_t* s, const wchar_t* part);
const char* __cdecl strchr(const char* s, int c);
const char* __cdecl strstr(const char* s, const char* part);
}
#else
wchar_t* __cdecl wcsstr(const wchar_t* s, const wchar_t* part);
char* __cdecl strchr(const char* s, int c);
char* __cdecl strstr(const char* s, const char* part);
#endif
#endif
