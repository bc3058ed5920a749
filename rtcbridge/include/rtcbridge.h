/*
 * rtcbridge.dll - the voice engine bridge: a flat C interface over the real-time audio
 * engine (ZegoExpressEngine.dll, linked by import).
 *
 * Calling convention and texts: every function uses the C calling convention (the
 * caller removes the arguments) and is found by its undecorated name. Texts are
 * NUL-terminated UTF-8, passed to the engine unchanged; the bridge copies what it keeps
 * before it returns. Event payloads are always valid UTF-8: what the engine reports that
 * is not well-formed UTF-8 comes with each ill-formed part as U+FFFD. Flag parameters are 32-bit values where 0 is false, except the two that
 * say "lowest byte" (a C/C++ bool argument fits both).
 *
 * Results: 1 means an engine existed and the request was handed to it; the engine's own
 * outcome arrives later as "onApiCalledResult" (and "onDebugError" on errors). -1 means
 * there was no engine, or the input was refused. Queries return false without an engine.
 *
 * Null pointers: a null text argument gives -1 (setLogFile: does nothing) and nothing
 * reaches the engine. SetCallBack(NULL) means "no callback".
 *
 * Events: one callback receives every event (see the kit's docs/rtcbridge-events.md for
 * names and payloads). It runs on the engine's message thread, one event at a time, never
 * concurrently with itself; the payload text belongs to the bridge and is valid, and
 * unchanged, only until the callback returns. Copy what you keep and move UI work to your
 * own thread. No export waits for the callback. Once a later SetCallBack has returned, no
 * event begins with the callback it replaced (one that had begun may still run);
 * ZegoUnInit does not end it: events already posted still arrive.
 *
 * Threads: any export may be called from any thread; the life-cycle exports (ZegoInit,
 * ZegoUnInit) must not overlap other exports. Once SetCallBack or ZegoInit has run the
 * library stays loaded for the rest of the process (the engine holds its code).
 */
#ifndef TORVIA_RTCBRIDGE_H
#define TORVIA_RTCBRIDGE_H

/* The kit version this header belongs to: the kit's one version (torvia_native_version.h). */
#include "torvia_native_version.h"
#define RTCBRIDGE_VERSION_MAJOR TORVIA_NATIVE_VERSION_MAJOR
#define RTCBRIDGE_VERSION_MINOR TORVIA_NATIVE_VERSION_MINOR
#define RTCBRIDGE_VERSION_PATCH TORVIA_NATIVE_VERSION_PATCH
#define RTCBRIDGE_VERSION TORVIA_NATIVE_VERSION

#include <stdint.h>
#ifndef __cplusplus
#include <stdbool.h>
#endif

#if defined(RTCBRIDGE_BUILDING)
#define RTCBRIDGE_API
#else
#define RTCBRIDGE_API __declspec(dllimport)
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* eventName: the event's name; reserved: always 0; payload: compact JSON ending in one
 * line feed, except "onCapturedSoundLevelUpdate", whose payload is the level in fixed
 * notation with six decimals ("12.500000") without a line feed. Numbers never follow the
 * process's C locale: the decimal separator is always a point. Reals are "%#.16g" with
 * trailing zeros trimmed to one (12.5 -> 12.50); exceptions: exactly 16 integer digits
 * get one zero after the point ("1234567890123456.0"), exponent forms stay whole, NaN is
 * written null and the infinities 1e+9999 and -1e+9999. */
typedef void(__cdecl* EventCallback)(const char* eventName, int32_t reserved, const char* payload);

/* Does nothing. */
RTCBRIDGE_API void __cdecl InitDLL(void);
/* Reads the function pointer stored at *callback and makes it the event callback
 * (replacing any earlier one), then registers a new API-call result handler with the
 * engine SDK. Works with or without an engine; may be called again at any time.
 * callback NULL (or pointing at NULL): no callback; events are dropped until one is set. */
RTCBRIDGE_API void __cdecl SetCallBack(EventCallback* callback);
/* Always -1; does nothing. Reads no argument (callers that pass one are safe: cdecl). */
RTCBRIDGE_API int32_t __cdecl SetLogPath(void);
/* Hands the engine SDK the log path (copied) and a maximum log size of 5242880 bytes. A
 * path of 512 bytes or more does not fit the SDK's field and is refused: nothing is
 * handed over and the earlier log settings stay. Needs no engine. */
RTCBRIDGE_API void __cdecl setLogFile(const char* path);
/* Creates the engine: deciphers the credential (Base64 of the AES-256-CBC enciphered
 * application sign) and creates the engine with scenario 2. testEnvironment: lowest byte
 * read, non-zero = test environment. 1 created; -1 when an engine exists already
 * (nothing changes) or the engine refused the sign. */
RTCBRIDGE_API int32_t __cdecl ZegoInit(uint32_t appId, const char* credential, int32_t testEnvironment);
/* Destroys the engine if there is one; always 1. No new engine events follow; events
 * already posted are still delivered. The callback and the publishing flag stay. */
RTCBRIDGE_API int32_t __cdecl ZegoUnInit(void);
/* config: JSON whose elements are objects {"key": ..., "value": ...} (an array of them,
 * or an object whose member values are them). String values are taken as they are,
 * true/false as "true"/"false", anything else as the empty text; a later key replaces an
 * earlier one. Hands the SDK this advanced configuration (empty included) and returns 1,
 * also when the engine then rejects it (that arrives as "onApiCalledResult"). -1, with
 * nothing handed over, when the text is not JSON, when a key or value holds '=', ';' or a
 * zero byte (they would change the pairs the SDK reads), or when the pairs written as
 * key=value; reach 512 bytes (the SDK's field). Needs no engine. */
RTCBRIDGE_API int32_t __cdecl setEngineConfig(const char* config);

/* Rooms. loginRoom sends userId as both the user's ID and name; switchRoom and
 * loginMultiRoom read userId but the engine keeps the user of the earlier login. */
RTCBRIDGE_API int32_t __cdecl loginRoom(const char* roomId, const char* userId, const char* token);
RTCBRIDGE_API int32_t __cdecl logoutRoom(const char* roomId);
RTCBRIDGE_API int32_t __cdecl switchRoom(const char* fromRoomId, const char* toRoomId, const char* userId,
                                         const char* token);
RTCBRIDGE_API int32_t __cdecl loginMultiRoom(const char* roomId, const char* userId, const char* token);

/* Streams. startPublishingStream sets the publishing flag and stopPublishingStream
 * clears it, whatever the channel: captured sound levels reach the client only while the
 * last of them was a start. startPlayingStream reads but does not use its last two texts. */
RTCBRIDGE_API int32_t __cdecl mutePublishStreamAudio(int32_t mute, int32_t channel);
RTCBRIDGE_API int32_t __cdecl startPublishingStream(const char* streamId, int32_t channel);
RTCBRIDGE_API int32_t __cdecl stopPublishingStream(int32_t channel);
RTCBRIDGE_API int32_t __cdecl startPlayingStream(const char* streamId, const char* unused1, const char* unused2);
RTCBRIDGE_API int32_t __cdecl stopPlayingStream(const char* streamId);

/* Audio path. setAudioConfig applies to publish channel 0. SetEffect makes four engine
 * calls (echo cancellation, gain control, noise suppression, transient noise
 * suppression), each with its own "onApiCalledResult". startSoundLevelMonitor: lowest
 * byte of enable read; zero stops the monitor and ignores the interval. */
RTCBRIDGE_API int32_t __cdecl setAudioConfig(int32_t bitrate, int32_t channels, int32_t codecId);
RTCBRIDGE_API int32_t __cdecl setAudioCaptureStereoMode(int32_t mode);
RTCBRIDGE_API int32_t __cdecl SetEffect(int32_t echoCancellation, int32_t gainControl, int32_t noiseSuppression,
                                        int32_t transientNoiseSuppression);
RTCBRIDGE_API int32_t __cdecl startSoundLevelMonitor(int32_t enable, uint32_t intervalMs);
RTCBRIDGE_API int32_t __cdecl muteMicrophone(int32_t mute);
RTCBRIDGE_API int32_t __cdecl muteSpeaker(int32_t mute);
RTCBRIDGE_API bool __cdecl isMicrophoneMuted(void);
RTCBRIDGE_API bool __cdecl isSpeakerMuted(void);

/* Devices: both act on the default device of deviceType (0 input, 1 output).
 * getAudioDeviceVolume returns the engine's number unchanged, or -1 without an engine. */
RTCBRIDGE_API int32_t __cdecl setAudioDeviceVolume(int32_t deviceType, int32_t volume);
RTCBRIDGE_API int32_t __cdecl getAudioDeviceVolume(int32_t deviceType);

/* For clients that load rtcbridge.dll at run time: the result of
 * GetProcAddress(module, "name") cast to PFN_name. */
typedef void(__cdecl* PFN_InitDLL)(void);
typedef void(__cdecl* PFN_SetCallBack)(EventCallback* callback);
typedef int32_t(__cdecl* PFN_SetLogPath)(void);
typedef void(__cdecl* PFN_setLogFile)(const char* path);
typedef int32_t(__cdecl* PFN_ZegoInit)(uint32_t appId, const char* credential, int32_t testEnvironment);
typedef int32_t(__cdecl* PFN_ZegoUnInit)(void);
typedef int32_t(__cdecl* PFN_setEngineConfig)(const char* config);
typedef int32_t(__cdecl* PFN_loginRoom)(const char* roomId, const char* userId, const char* token);
typedef int32_t(__cdecl* PFN_logoutRoom)(const char* roomId);
typedef int32_t(__cdecl* PFN_switchRoom)(const char* fromRoomId, const char* toRoomId, const char* userId,
                                         const char* token);
typedef int32_t(__cdecl* PFN_loginMultiRoom)(const char* roomId, const char* userId, const char* token);
typedef int32_t(__cdecl* PFN_mutePublishStreamAudio)(int32_t mute, int32_t channel);
typedef int32_t(__cdecl* PFN_startPublishingStream)(const char* streamId, int32_t channel);
typedef int32_t(__cdecl* PFN_stopPublishingStream)(int32_t channel);
typedef int32_t(__cdecl* PFN_startPlayingStream)(const char* streamId, const char* unused1, const char* unused2);
typedef int32_t(__cdecl* PFN_stopPlayingStream)(const char* streamId);
typedef int32_t(__cdecl* PFN_setAudioConfig)(int32_t bitrate, int32_t channels, int32_t codecId);
typedef int32_t(__cdecl* PFN_setAudioCaptureStereoMode)(int32_t mode);
typedef int32_t(__cdecl* PFN_SetEffect)(int32_t echoCancellation, int32_t gainControl, int32_t noiseSuppression,
                                        int32_t transientNoiseSuppression);
typedef int32_t(__cdecl* PFN_startSoundLevelMonitor)(int32_t enable, uint32_t intervalMs);
typedef int32_t(__cdecl* PFN_muteMicrophone)(int32_t mute);
typedef int32_t(__cdecl* PFN_muteSpeaker)(int32_t mute);
typedef bool(__cdecl* PFN_isMicrophoneMuted)(void);
typedef bool(__cdecl* PFN_isSpeakerMuted)(void);
typedef int32_t(__cdecl* PFN_setAudioDeviceVolume)(int32_t deviceType, int32_t volume);
typedef int32_t(__cdecl* PFN_getAudioDeviceVolume)(int32_t deviceType);

#ifdef __cplusplus
}
#endif

#endif /* TORVIA_RTCBRIDGE_H */
