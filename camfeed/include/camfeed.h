/*
 * camfeed.dll - feeds uncompressed RGB24 frames to the virtual camera device through
 * the shared region "Local\KVVirtualCamera" (12-byte header, pixels at offset 12),
 * its mutex "Local\KVVirtualCamera.mutex" and its manual-reset event
 * "Local\KVVirtualCamera.mutex.wait".
 *
 * All functions use the C calling convention. State is per process. The client calls
 * IpcOpen and IpcClose from one thread at a time, never while another of its threads is
 * inside IpcWrite; SetWritable and GetWritable may be called from any thread.
 */
#ifndef TORVIA_CAMFEED_H
#define TORVIA_CAMFEED_H

/* The kit version this header belongs to: the kit's one version (torvia_native_version.h). */
#include "torvia_native_version.h"
#define CAMFEED_VERSION_MAJOR TORVIA_NATIVE_VERSION_MAJOR
#define CAMFEED_VERSION_MINOR TORVIA_NATIVE_VERSION_MINOR
#define CAMFEED_VERSION_PATCH TORVIA_NATIVE_VERSION_PATCH
#define CAMFEED_VERSION TORVIA_NATIVE_VERSION

#include <stdint.h>
#ifndef __cplusplus
#include <stdbool.h>
#endif

#if defined(CAMFEED_BUILDING)
#define CAMFEED_API
#else
#define CAMFEED_API __declspec(dllimport)
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Opens (or creates, zero-filled) the 8294416-byte frame region and maps it, then
 * creates or opens the mutex and the event. Returns 1 when the region is mapped, 0
 * otherwise: also when an existing region is smaller or its pages are not all committed
 * (made with SEC_RESERVE). A missing mutex or event is not reported; writing then goes
 * on without. */
CAMFEED_API int32_t __cdecl IpcOpen(void);

/* Writes one frame of width x height RGB24 pixels, width * height * 3 bytes (computed
 * without wrapping), under the mutex (waiting without limit), then sets the event. Writes
 * nothing (no header, no pixels, no event) when writing is off, no region is mapped, the
 * frame size is 0 or larger than 8294404 bytes, or pixels is null. Always returns 0. */
CAMFEED_API int32_t __cdecl IpcWrite(uint32_t width, uint32_t height, const uint8_t* pixels);

/* Unmaps and closes the region. The mutex and the event stay open until the library
 * unloads or the next IpcOpen. */
CAMFEED_API void __cdecl IpcClose(void);

/* The low byte of value becomes the writable flag (non-zero: frames are written).
 * Returns value unchanged. */
CAMFEED_API int32_t __cdecl SetWritable(int32_t value);

/* The writable flag. */
CAMFEED_API bool __cdecl GetWritable(void);

/* For clients that load camfeed.dll at run time: the result of
 * GetProcAddress(module, "name") cast to PFN_name. */
typedef int32_t(__cdecl* PFN_IpcOpen)(void);
typedef int32_t(__cdecl* PFN_IpcWrite)(uint32_t width, uint32_t height, const uint8_t* pixels);
typedef void(__cdecl* PFN_IpcClose)(void);
typedef int32_t(__cdecl* PFN_SetWritable)(int32_t value);
typedef bool(__cdecl* PFN_GetWritable)(void);

#ifdef __cplusplus
}
#endif

#endif /* TORVIA_CAMFEED_H */
