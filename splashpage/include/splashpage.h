/*
 * splashpage.dll - the animated start-up splash.
 *
 * ShowDialog starts the splash on a thread of its own and returns at once, before the
 * window exists. CloseDialog closes it. Both may be called from any thread.
 */
#ifndef TORVIA_SPLASHPAGE_H
#define TORVIA_SPLASHPAGE_H

/* The kit version this header belongs to: the kit's one version (torvia_native_version.h). */
#include "torvia_native_version.h"
#define SPLASHPAGE_VERSION_MAJOR TORVIA_NATIVE_VERSION_MAJOR
#define SPLASHPAGE_VERSION_MINOR TORVIA_NATIVE_VERSION_MINOR
#define SPLASHPAGE_VERSION_PATCH TORVIA_NATIVE_VERSION_PATCH
#define SPLASHPAGE_VERSION TORVIA_NATIVE_VERSION

#include <stdint.h>

#if defined(SPLASHPAGE_BUILDING)
#define SPLASHPAGE_API
#else
#define SPLASHPAGE_API __declspec(dllimport)
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Starts the splash thread. Returns its thread handle, which the caller owns (the library
 * never closes it), or 0 when no splash was started: thread creation failed, or a splash
 * is already starting or showing (a second one could never be closed). */
SPLASHPAGE_API uintptr_t __cdecl ShowDialog(void);

/* Sends WM_CLOSE to the splash window and waits until the window has handled it; returns
 * the result of that send (0 in practice). Returns 0 and does nothing when no splash is
 * registered. A call that comes while the splash is still starting (its window not yet
 * made) returns 0 at once, and the splash closes as soon as its window exists. */
SPLASHPAGE_API intptr_t __cdecl CloseDialog(void);

/* For clients that load splashpage.dll at run time: the result of
 * GetProcAddress(module, "name") cast to PFN_name. */
typedef uintptr_t(__cdecl* PFN_ShowDialog)(void);
typedef intptr_t(__cdecl* PFN_CloseDialog)(void);

#ifdef __cplusplus
}
#endif

#endif /* TORVIA_SPLASHPAGE_H */
