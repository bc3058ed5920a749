/* A client of rtcbridge.dll that knows only rtcbridge.h and an import library. */
#include "rtcbridge.h"

#include <stdio.h>

static void __cdecl OnEvent(const char* eventName, int32_t reserved, const char* payload) {
    (void)eventName;
    (void)reserved;
    (void)payload;
}

/* Any export's address as one type: void (*)(void) is the function type GCC and clang
 * take as matching every other (no -Wcast-function-type), where a data pointer would not
 * do in C (-Wpedantic). */
typedef void (*AnyExport)(void);

int main(void) {
    const AnyExport bound[] = {(AnyExport)&InitDLL,
                               (AnyExport)&SetCallBack,
                               (AnyExport)&SetLogPath,
                               (AnyExport)&setLogFile,
                               (AnyExport)&ZegoInit,
                               (AnyExport)&ZegoUnInit,
                               (AnyExport)&setEngineConfig,
                               (AnyExport)&loginRoom,
                               (AnyExport)&logoutRoom,
                               (AnyExport)&switchRoom,
                               (AnyExport)&loginMultiRoom,
                               (AnyExport)&mutePublishStreamAudio,
                               (AnyExport)&startPublishingStream,
                               (AnyExport)&stopPublishingStream,
                               (AnyExport)&startPlayingStream,
                               (AnyExport)&stopPlayingStream,
                               (AnyExport)&setAudioConfig,
                               (AnyExport)&setAudioCaptureStereoMode,
                               (AnyExport)&SetEffect,
                               (AnyExport)&startSoundLevelMonitor,
                               (AnyExport)&muteMicrophone,
                               (AnyExport)&muteSpeaker,
                               (AnyExport)&isMicrophoneMuted,
                               (AnyExport)&isSpeakerMuted,
                               (AnyExport)&setAudioDeviceVolume,
                               (AnyExport)&getAudioDeviceVolume};
    EventCallback callback = OnEvent;
    InitDLL();
    SetCallBack(&callback);
    /* No engine yet: requests are refused with -1, queries are false. */
    const int32_t login = loginRoom("room", "user", "token");
    const int32_t logPath = SetLogPath();
    const bool muted = isMicrophoneMuted();
    const int32_t uninit = ZegoUnInit();
    printf("rtcbridge kit client: %d exports bound, loginRoom=%d SetLogPath=%d isMicrophoneMuted=%d ZegoUnInit=%d\n",
           (int)(sizeof bound / sizeof bound[0]), (int)login, (int)logPath, (int)muted, (int)uninit);
    return (sizeof bound / sizeof bound[0] == 26 && login == -1 && logPath == -1 && !muted && uninit == 1) ? 0 : 1;
}
