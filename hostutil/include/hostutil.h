/*
 * hostutil.dll - desktop services for the client: window and process lists as JSON,
 * ending, starting and awaiting processes, the Ethernet MAC address, the DLL search
 * path, a one-image shared-memory channel between two processes, and a probe of the
 * chat-message pipe.
 *
 * All functions use the C calling convention. Texts the library returns belong to the
 * library: a text stays valid until the next call of the same function (or, for the
 * constant failure texts, until the library unloads). Copy what you keep; never free it.
 * The JSON texts are UTF-8; every text argument is NUL-terminated UTF-16.
 */
#ifndef TORVIA_HOSTUTIL_H
#define TORVIA_HOSTUTIL_H

/* The kit version this header belongs to: the kit's one version (torvia_native_version.h). */
#include "torvia_native_version.h"
#define HOSTUTIL_VERSION_MAJOR TORVIA_NATIVE_VERSION_MAJOR
#define HOSTUTIL_VERSION_MINOR TORVIA_NATIVE_VERSION_MINOR
#define HOSTUTIL_VERSION_PATCH TORVIA_NATIVE_VERSION_PATCH
#define HOSTUTIL_VERSION TORVIA_NATIVE_VERSION

#include <stdint.h>
#include <stddef.h> /* wchar_t for C clients; freestanding */
#ifndef __cplusplus
#include <stdbool.h>
#endif

#if defined(HOSTUTIL_BUILDING)
#define HOSTUTIL_API
#else
#define HOSTUTIL_API __declspec(dllimport)
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Windows and processes -------------------------------------------------------- */

/* Visible top-level windows in Z order (topmost first) as a JSON array of
 * {"class","szExeFile","th32ProcessID","title"} objects (keys in this order, compact).
 * A non-empty title_filter / class_filter must equal the title / class name exactly
 * (case-sensitive); empty or null lets every window through. Tool windows
 * (WS_EX_TOOLWINDOW) are listed only when tool_windows is non-zero, other windows with
 * WS_CHILD only when child_windows is non-zero; both flags are read as one byte.
 * "szExeFile" is the file name of the owner's image, "" when it cannot be read.
 * Titles are read as the system keeps them, without a message to the window, so the call
 * never waits for a busy thread (of this process or another); a window destroyed while the
 * list is made is left out. The text is valid until the next getWindowInfo call. */
HOSTUTIL_API const char* __cdecl getWindowInfo(const wchar_t* title_filter, const wchar_t* class_filter,
                                               uint8_t tool_windows, uint8_t child_windows);

/* Running processes as a JSON array of {"cntUsage","dwFlags","pcPriClassBase",
 * "szExeFile","th32DefaultHeapID","th32ModuleID","th32ParentProcessID","th32ProcessID"}
 * objects from a Toolhelp snapshot, its first entry (the idle process on Windows) left
 * out. A non-empty exe_filter must equal szExeFile exactly (case-sensitive). "[]" when
 * no snapshot could be taken. Valid until the next getProcessInfo call. */
HOSTUTIL_API const char* __cdecl getProcessInfo(const wchar_t* exe_filter);

/* Ends (exit code 0) every process whose executable name equals exe_name exactly,
 * except the calling process, which is neither ended nor counted. Returns the number of
 * matching processes, counted whether or not each could be ended; -1 when no snapshot
 * could be taken. */
HOSTUTIL_API int32_t __cdecl killProcess(const wchar_t* exe_name);

/* Ends the process (exit code 0). True when it could be opened for termination. */
HOSTUTIL_API bool __cdecl killProcessById(uint32_t process_id);

/* CreateProcessW(application, command_line, ..., directory) with default start-up
 * information; any of the three may be null where CreateProcessW allows it. The command
 * line is copied first, so it need not be writable. Returns the new process's id, or -1. */
HOSTUTIL_API int32_t __cdecl openProcess(const wchar_t* application, const wchar_t* command_line,
                                         const wchar_t* directory);

/* Called once with 0 when the awaited process has ended, or with -1 (WAIT_FAILED) when
 * the wait failed, on a thread of the library's (not the caller's). */
typedef void(__cdecl* HostutilProcessEndCallback)(int32_t wait_result);

/* Starts a detached worker that waits for the process and then calls the callback (a
 * null callback is not called). Returns 0 when the wait is set up, -1 when the process
 * cannot be opened with full access or no worker could be started. The worker holds a
 * reference on the library until it ends, so the library may be unloaded while a wait
 * is pending (it goes once the wait has ended and called back). */
HOSTUTIL_API int32_t __cdecl waitProcess(uint32_t process_id, HostutilProcessEndCallback callback);

/* ---- Machine ------------------------------------------------------------------------ */

/* The address of the first Ethernet adapter (wireless ones are passed over) as twelve
 * lowercase hexadecimal digits, UTF-16; "" when there is none or the adapter list does
 * not fit 16 entries. Valid until the next call. */
HOSTUTIL_API const wchar_t* __cdecl GetMacAddress(void);

/* Adds a directory to the process's DLL search path (AddDllDirectory). The first
 * successful call also switches the whole process's default DLL search to the added
 * directories only (SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_USER_DIRS)), after the
 * directory was added. Returns 0, or -1 changing nothing when the system lacks those
 * functions, refuses the directory (one that does not exist, "\\", a path too long) or
 * the switch failed. It must be a fully qualified path ("C:\dir", "\\server\share\dir"):
 * null, empty and other paths ("plugins", "..\dir", "\dir", "C:dir") return -1 and change
 * nothing. */
HOSTUTIL_API int32_t __cdecl addDllDirectory(const wchar_t* directory);

/* ---- Shared-memory image channel ------------------------------------------------------
 * One channel per process. The mapping starts with a 48-byte header (state at 8: 1
 * created, 3 creator closed; data length at 12; data offset 48 at 16; depth, width,
 * height at 20, 24, 28), then the data area to the end of the mapping: a BMP file image
 * (54 header bytes, then unpadded rows of (biBitCount * biWidth) / 8 bytes). The mapping
 * is floor((w*h*d + 1072) / 1024) * 1024 + 1024 bytes (unsigned 32-bit arithmetic), its
 * data area 48 bytes less. Every channel shares the named mutex
 * "ashgrove_shared_sm_mutex" and the named event "ashgrove_shared_sm_event" (auto-reset;
 * created for peers, never set or awaited here). Create, open and close are not to be
 * called while another thread of the process reads or writes. */

/* Creates the named mapping. False when a mapping (or another object) of that name exists
 * already or a system call fails. A channel the process had is closed first. A null or
 * empty name (no peer could open the channel) gives false and changes nothing. */
HOSTUTIL_API bool __cdecl createSharedMemory(const wchar_t* name, int32_t width, int32_t height, int32_t depth);

/* Opens an existing channel read-only and stores its width, height and depth (read once;
 * the reads that follow keep to these values). False when there is
 * no such mapping, its pages are not all committed (a mapping made with SEC_RESERVE), or
 * its header places the data area outside it. A channel the process had is closed
 * first. A null or empty name gives false and changes nothing. */
HOSTUTIL_API bool __cdecl openSharedMemory(const wchar_t* name, int32_t* width, int32_t* height, int32_t* depth);

/* Copies count bytes to the start of the data area and records count as the data length,
 * holding the mutex (waiting as long as it takes: as long as a peer process holds it, so
 * not from a UI thread). Returns false, writing nothing, when
 * there is no channel, the channel was only opened (read-only), count is larger than
 * the data area (the write is refused whole: the previous image and its length stay),
 * or source is null with a non-zero count. */
HOSTUTIL_API bool __cdecl writeSharedMemory(const void* source, uint32_t count);

/* Copies the image's pixel rows to destination + i * pitch, in stored order, if the
 * mutex is free at once (the reader never waits). The destination holds `height` rows at
 * pitch, each of width * depth bytes (or |pitch|, when narrower), the channel's sizes as
 * this process created or opened it: (height - 1) * |pitch| + width * depth bytes always
 * do, height * |pitch| too. A negative pitch writes rows backwards from destination (the
 * start of the buffer's last row). Returns false only when there is no channel. True
 * without copying when nothing was written yet, the writer holds the mutex, or the image
 * does not fit whole:
 *  - the BMP header is not a bottom-up image whose rows lie wholly within the recorded
 *    data length: fewer than 54 bytes, biHeight <= 0, biWidth <= 0, biBitCount * biWidth
 *    beyond 32 bits, an empty row, or 54 + biHeight rows longer than the data length
 *    (itself cut to the data area);
 *  - biHeight is larger than height, or a row (biBitCount * biWidth / 8 bytes) is longer
 *    than width * depth or than |pitch|; or
 *  - the rows would run past the end (or, at a negative pitch, below the start) of the
 *    address space.
 * Nothing outside the data area is ever read, nothing outside that destination written.
 * `unused` is ignored. */
HOSTUTIL_API bool __cdecl readSharedMemory(void* destination, uint32_t unused, int32_t pitch);

/* Closes the channel; a creator first sets the header's state to 3. Always true. */
HOSTUTIL_API bool __cdecl closeSharedMemory(void);

/* ---- Notification-area (tray) icon ----------------------------------------------------
 * One icon per process, on a tray thread of the library's with a hidden window of class
 * "pavoTray". Events reach the callback on the tray thread, never on the caller's:
 *   200  "" - the window and the icon (default application icon, tooltip "pavoTray")
 *             exist
 *   404  the decimal class atom - the tray window could not be made; the thread ended
 *   673  position - the pointer moved onto the icon (WM_MOUSEHOVER)
 *   675  position - the pointer left the icon (noticed within 100 ms; WM_MOUSELEAVE)
 *   513, 514, 515, 516, 517, 518, ... position - the mouse message of a click
 * position: {"h":..,"w":..,"x":..,"y":..}, the icon's screen rectangle from
 * Shell_NotifyIconGetRect, all 0 where that is unavailable. The text is the library's,
 * the call's own: unchanged until the call returns, gone after. Once core_uninitTray has
 * returned no call of the callback begins (one that had begun may still run on the tray
 * thread); no export waits for a running callback. */
typedef void(__cdecl* HostutilTrayEventCallback)(int32_t code, const char* text);

/* Starts the tray thread and returns 0 at once. Returns -1, starting nothing (no second
 * window or icon, no second 200), while a tray is starting or running: call it again only
 * after core_uninitTray (or after a 404). Also -1 when no thread could be started: then
 * no event follows. */
HOSTUTIL_API int32_t __cdecl core_initTray(int32_t unused, HostutilTrayEventCallback callback);
/* Removes the icon and ends the tray thread (without waiting, also not for a callback
 * that is running); clears the callback: no call of it begins once this has returned. A
 * tray thread that has not made its window yet makes none: no icon, no event. Also stops
 * flashing: at once when called on the flashing thread, else at the flash timer's next
 * tick. The last tray thread to end unregisters the window class. Returns 0. */
HOSTUTIL_API int32_t __cdecl core_uninitTray(void);
/* The icon's image from an image file (any format GDI+ reads; alpha kept). A missing or
 * unreadable file leaves the icon without an image. Always true. */
HOSTUTIL_API bool __cdecl core_SetTrayIconFromFile(const wchar_t* path);
/* The icon's image from Base64 text of an image file (standard or URL-safe alphabet, "="
 * or "." padding, no white space). False, changing nothing, when the text or the image
 * cannot be decoded. */
HOSTUTIL_API bool __cdecl core_SetTrayIconFromBase64(const char* base64);
/* The tooltip, cut to 127 characters (the whole text is kept for core_ShowIcon).
 * Returns the shell's result. */
HOSTUTIL_API int32_t __cdecl core_SetTrayIconTip(const wchar_t* tip);
/* Adds the icon again with the last image and tooltip set. Returns the shell's result. */
HOSTUTIL_API int32_t __cdecl core_ShowIcon(void);
/* Removes the icon from the notification area; image and tooltip are kept. Returns the
 * shell's result, 0 without a tray. */
HOSTUTIL_API int32_t __cdecl core_HideIcon(void);
/* Flashes the icon with period_ms as half-cycle, on a timer of the calling thread (which
 * must dispatch messages); returns the timer id (0: no timer). 0 stops flashing from the
 * same thread and restores the image: the shell's result, or 0 when not flashing. While
 * the flash timer runs it holds a reference on the library, so unloading the library
 * without stopping it is safe (the library then stays loaded). A stop from another
 * thread ends the timer at its next tick and leaves the library loaded until the process
 * ends. */
HOSTUTIL_API int32_t __cdecl core_flicker(int32_t period_ms);

/* ---- Chat-message pipe and overlay ------------------------------------------------------ */

/* Sends the fixed 130-byte "addChatMessage" USER_ENTER request to
 * \\.\pipe\ashgrove_pavo_danmu (opened with SECURITY_SQOS_PRESENT |
 * SECURITY_IDENTIFICATION: the server may identify the client, never act as it) and
 * prints one of "Wrote %d bytes \n",
 * "CreateNamedPipe failed with error %x \n", "CreateFile failed with error %x \n",
 * "WriteFile failed with error %x \n" to the standard output. Waits while every pipe
 * instance is busy. 0 when the request was written, else -1. */
HOSTUTIL_API int32_t __cdecl pipclient(void);

/* Placeholders: one function under three names; arguments are ignored. Always true. */
HOSTUTIL_API bool __cdecl initOverlay(void);
HOSTUTIL_API bool __cdecl presentOverlay(void);
HOSTUTIL_API bool __cdecl uninitOverlay(void);

/* For clients that load hostutil.dll at run time: the result of
 * GetProcAddress(module, "name") cast to PFN_name. */
typedef const char*(__cdecl* PFN_getWindowInfo)(const wchar_t* title_filter, const wchar_t* class_filter,
                                                uint8_t tool_windows, uint8_t child_windows);
typedef const char*(__cdecl* PFN_getProcessInfo)(const wchar_t* exe_filter);
typedef int32_t(__cdecl* PFN_killProcess)(const wchar_t* exe_name);
typedef bool(__cdecl* PFN_killProcessById)(uint32_t process_id);
typedef int32_t(__cdecl* PFN_openProcess)(const wchar_t* application, const wchar_t* command_line,
                                          const wchar_t* directory);
typedef int32_t(__cdecl* PFN_waitProcess)(uint32_t process_id, HostutilProcessEndCallback callback);
typedef const wchar_t*(__cdecl* PFN_GetMacAddress)(void);
typedef int32_t(__cdecl* PFN_addDllDirectory)(const wchar_t* directory);
typedef bool(__cdecl* PFN_createSharedMemory)(const wchar_t* name, int32_t width, int32_t height, int32_t depth);
typedef bool(__cdecl* PFN_openSharedMemory)(const wchar_t* name, int32_t* width, int32_t* height, int32_t* depth);
typedef bool(__cdecl* PFN_writeSharedMemory)(const void* source, uint32_t count);
typedef bool(__cdecl* PFN_readSharedMemory)(void* destination, uint32_t unused, int32_t pitch);
typedef bool(__cdecl* PFN_closeSharedMemory)(void);
typedef int32_t(__cdecl* PFN_core_initTray)(int32_t unused, HostutilTrayEventCallback callback);
typedef int32_t(__cdecl* PFN_core_uninitTray)(void);
typedef bool(__cdecl* PFN_core_SetTrayIconFromFile)(const wchar_t* path);
typedef bool(__cdecl* PFN_core_SetTrayIconFromBase64)(const char* base64);
typedef int32_t(__cdecl* PFN_core_SetTrayIconTip)(const wchar_t* tip);
typedef int32_t(__cdecl* PFN_core_ShowIcon)(void);
typedef int32_t(__cdecl* PFN_core_HideIcon)(void);
typedef int32_t(__cdecl* PFN_core_flicker)(int32_t period_ms);
typedef int32_t(__cdecl* PFN_pipclient)(void);
typedef bool(__cdecl* PFN_initOverlay)(void);
typedef bool(__cdecl* PFN_presentOverlay)(void);
typedef bool(__cdecl* PFN_uninitOverlay)(void);

#ifdef __cplusplus
}
#endif

#endif /* TORVIA_HOSTUTIL_H */
