// rtcbridge: a voice-room session through rtcbridge.dll against the engine SDK stand-in,
// printing every event the client's callback receives (on the engine's message thread).

#include <cstdint>
#include <cstdio>
#include <string>

#include <windows.h>

#include "demo.h"
#include "rtcbridge_demo_credentials.h"
#include "testsupport/library.h"

namespace demo {
namespace {

using EventCallback = void(__cdecl*)(const char*, int32_t, const char*);

int g_events = 0;

void __cdecl PrintEvent(const char* name, int32_t, const char* payload) {
    std::string text = payload;
    if (!text.empty() && text.back() == '\n') text.pop_back();  // the payloads end in a line feed
    std::printf("    event %-28s %s\n", name, text.c_str());
    std::fflush(stdout);
    ++g_events;
}

void RunRtcbridge(Context& ctx) {
    testsupport::Library lib(L"rtcbridge.dll");
    auto SetCallBack = lib.Get<void (*)(EventCallback*)>("SetCallBack");
    auto ZegoInit = lib.Get<int32_t (*)(uint32_t, const char*, int32_t)>("ZegoInit");
    auto ZegoUnInit = lib.Get<int32_t (*)()>("ZegoUnInit");
    auto setEngineConfig = lib.Get<int32_t (*)(const char*)>("setEngineConfig");
    auto loginRoom = lib.Get<int32_t (*)(const char*, const char*, const char*)>("loginRoom");
    auto logoutRoom = lib.Get<int32_t (*)(const char*)>("logoutRoom");
    auto startPublishingStream = lib.Get<int32_t (*)(const char*, int32_t)>("startPublishingStream");
    auto stopPublishingStream = lib.Get<int32_t (*)(int32_t)>("stopPublishingStream");
    auto startPlayingStream = lib.Get<int32_t (*)(const char*, const char*, const char*)>("startPlayingStream");
    auto startSoundLevelMonitor = lib.Get<int32_t (*)(int32_t, uint32_t)>("startSoundLevelMonitor");
    auto getAudioDeviceVolume = lib.Get<int32_t (*)(int32_t)>("getAudioDeviceVolume");
    // The stand-in's test control: only to shorten its quality period for the demo.
    auto setQualityInterval = reinterpret_cast<void(__cdecl*)(uint32_t)>(reinterpret_cast<void*>(
        ::GetProcAddress(::GetModuleHandleW(L"ZegoExpressEngine.dll"), "zego_test_set_quality_interval")));
    auto flush = reinterpret_cast<int32_t(__cdecl*)(uint32_t)>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"ZegoExpressEngine.dll"), "zego_test_flush")));
    if (!setQualityInterval || !flush) return ctx.Fail("the engine SDK stand-in lacks its test control");
    setQualityInterval(400);

    EventCallback callback = &PrintEvent;
    SetCallBack(&callback);
    std::printf("  SetCallBack(&PrintEvent)\n");
    auto step = [&](const char* what, int32_t result, DWORD settleMs = 0) {
        std::printf("  %s = %d\n", what, result);
        std::fflush(stdout);
        if (settleMs) ::Sleep(settleMs);
        flush(5000);
    };
    step("setEngineConfig([{\"key\":\"enable_toast_on_test_env\",\"value\":\"false\"}])",
         setEngineConfig("[{\"key\":\"enable_toast_on_test_env\",\"value\":\"false\"}]"));
    const int32_t created = ZegoInit(1739200001u, testcred::kValid, 1);
    step("ZegoInit(1739200001, <credential>, test environment)", created);
    if (created != 1) return ctx.Fail("ZegoInit did not create the engine");
    step("loginRoom(\"voice-lobby\", \"alice\", \"token-1\")", loginRoom("voice-lobby", "alice", "token-1"));
    step("startPublishingStream(\"alice-mic\", 0)", startPublishingStream("alice-mic", 0));
    step("startPlayingStream(\"voice-lobby-resident\", \"\", \"\")",
         startPlayingStream("voice-lobby-resident", "", ""));
    step("startSoundLevelMonitor(1, 300), then 1 s of talking", startSoundLevelMonitor(1, 300), 1000);
    step("getAudioDeviceVolume(1)", getAudioDeviceVolume(1));
    step("startPublishingStream(\"alice-mic\", 9) (an invalid channel)", startPublishingStream("alice-mic", 9));
    step("stopPublishingStream(0)", stopPublishingStream(0));
    step("logoutRoom(\"voice-lobby\")", logoutRoom("voice-lobby"));
    step("ZegoUnInit()", ZegoUnInit());
    std::printf("  the client received %d events\n", g_events);
    if (g_events < 10) ctx.Fail("too few events reached the client");
}

const Registration kRegistration{"rtcbridge", 10, RunRtcbridge};

}  // namespace
}  // namespace demo
