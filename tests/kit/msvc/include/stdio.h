/* The one C library function the kit clients print with, from msvcrt.dll. Stands in for
 * the MSVC C library header, which this machine does not have (NULL and size_t come
 * with it, as from the real one). */
#ifndef KIT_MSVC_STDIO_H
#define KIT_MSVC_STDIO_H
#include <stddef.h>
#ifdef __cplusplus
extern "C" {
#endif
int __cdecl printf(const char* format, ...);
int __cdecl wprintf(const wchar_t* format, ...);
#ifdef __cplusplus
}
#endif
#endif
