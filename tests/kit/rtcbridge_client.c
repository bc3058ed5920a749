/* A client of rtcbridge.dll that knows only rtcbridge.h and an import library. */
#include "rtcbridge.h"

#include <stdio.h>

static void __cdecl OnEvent(const char* eventName, int32_t reserved, const char* payload) {
    (void)eventName;
    (void)reserved;
    (void)payload;
}

int main(void) {
    const void* bound[] = {(const void*)&InitDLL,
                           (const void*)&SetCallBack,
                           (const void*)&SetLogPath,
                           (const void*)&setLogFile,
                           (const void*)&ZegoInit,
                           (const void*)&ZegoUnInit,
                           (const void*)&setEngineConfig,
                           (const void*)&loginRoom,
                           (const void*)&logoutRoom,
                           (const void*)&switchRoom,
                           (const void*)&loginMultiRoom,
                           (const void*)&mutePublishStreamAudio,
                           (const void*)&startPublishingStream,
                           (const void*)&stopPublishingStream,
                           (const void*)&startPlayingStream,
                           (const void*)&stopPlayingStream,
                           (const void*)&setAudioConfig,
                           (const void*)&setAudioCaptureStereoMode,
                           (const void*)&SetEffect,
                           (const void*)&startSoundLevelMonitor,
                           (const void*)&muteMicrophone,
                           (const void*)&muteSpeaker,
                           (const void*)&isMicrophoneMuted,
                           (const void*)&isSpeakerMuted,
                           (const void*)&setAudioDeviceVolume,
                           (const void*)&getAudioDeviceVolume};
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
