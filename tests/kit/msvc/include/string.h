/* See stdio.h: msvcrt.dll's strcmp in place of the MSVC C library header. */
#ifndef KIT_MSVC_STRING_H
#define KIT_MSVC_STRING_H
#include <stddef.h>
#ifdef __cplusplus
extern "C" {
#endif
int __cdecl strcmp(const char* a, const char* b);
#ifdef __cplusplus
}
#endif
#endif
