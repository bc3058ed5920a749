// rtcbridge's life cycle as a client drives it: the callback, the log and the engine's
// configuration, the engine, a room with a stream published and one played, the audio
// path and devices, room and stream events raised by the engine, a switch to another room,
// the way out, and the engine gone. The engine SDK stand-in's test control raises the
// events and waits until all of them were delivered.
//
// Every export answers what the normal run answered or its failure (-1, false); every
// event the client's callback receives is one the normal run received too (a failure
// may drop an event, never change one); no two callbacks overlap. The bridge pins itself
// once it has handed the engine its callbacks, so each run is a process of its own.

#include <algorithm>
#include <atomic>
#include <iterator>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "enginesdk/engine_test_control.h"
#include "rtcbridge.h"
#include "rtcbridge_test_credentials.h"
#include "scenario.h"

namespace {

SRWLOCK g_events_lock = SRWLOCK_INIT;
std::vector<std::string> g_events;
std::atomic<int> g_inside{0};
std::atomic<bool> g_overlapped{false};

void __cdecl OnEvent(const char* name, int32_t reserved, const char* payload) {
    if (g_inside.fetch_add(1) != 0) g_overlapped = true;
    std::string event =
        std::string(name ? name : "(null)") + " " + std::to_string(reserved) + " " + (payload ? payload : "(null)");
    ::AcquireSRWLockExclusive(&g_events_lock);
    g_events.push_back(std::move(event));
    ::ReleaseSRWLockExclusive(&g_events_lock);
    g_inside.fetch_sub(1);
}

// An event the normal run did not have (a failure changed what the engine did) is still
// one of the bridge's: a known name, 0, and its payload (JSON ending in a line feed, or
// the captured level's number).
bool SoundEvent(const std::string& event) {
    static const char* const kNames[] = {
        "onApiCalledResult",        "onDebugError",        "onEngineStateUpdate",         "onRoomStateUpdate",
        "onRoomUserUpdate",         "onRoomStreamUpdate",  "onRoomStreamExtraInfoUpdate", "onPublisherStateUpdate",
        "onPublisherQualityUpdate", "onPlayerStateUpdate", "onPlayerQualityUpdate",       "onCapturedSoundLevelUpdate",
        "onRemoteSoundLevelUpdate"};
    const auto space = event.find(" 0 ");
    if (space == std::string::npos) return false;
    const std::string name = event.substr(0, space), payload = event.substr(space + 3);
    if (std::find(std::begin(kNames), std::end(kNames), name) == std::end(kNames)) return false;
    if (name == "onCapturedSoundLevelUpdate") return payload.find_first_not_of("0123456789.") == std::string::npos;
    return !payload.empty() && payload.back() == '\n' && nlohmann::json::accept(payload);
}

template <typename Fn>
Fn Sdk(const char* name) {
    HMODULE sdk = ::GetModuleHandleW(L"ZegoExpressEngine.dll");
    auto* p = sdk ? ::GetProcAddress(sdk, name) : nullptr;
    if (!p) throw std::runtime_error(std::string("the engine stand-in lacks ") + name);
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(p));
}
#define SDK(name) Sdk<decltype(&name)>(#name)

void Client(sweep::Run& run) {
#define EXPORT(name) const auto name = run.Export<PFN_##name>(#name)
    EXPORT(SetCallBack);
    EXPORT(setLogFile);
    EXPORT(setEngineConfig);
    EXPORT(ZegoInit);
    EXPORT(ZegoUnInit);
    EXPORT(loginRoom);
    EXPORT(switchRoom);
    EXPORT(logoutRoom);
    EXPORT(startPublishingStream);
    EXPORT(stopPublishingStream);
    EXPORT(mutePublishStreamAudio);
    EXPORT(startPlayingStream);
    EXPORT(stopPlayingStream);
    EXPORT(setAudioConfig);
    EXPORT(SetEffect);
    EXPORT(startSoundLevelMonitor);
    EXPORT(muteMicrophone);
    EXPORT(isMicrophoneMuted);
    EXPORT(setAudioDeviceVolume);
    EXPORT(getAudioDeviceVolume);
#undef EXPORT
    const auto flush = SDK(zego_test_flush);
    // No quality record on a clock: every event of the run is raised by a call.
    SDK(zego_test_set_quality_interval)(3600000);

    EventCallback callback = &OnEvent;
    SetCallBack(&callback);
    setLogFile("C:\\fault-sweep\\rtcbridge.log");
    run.Result("setEngineConfig", setEngineConfig(R"([{"key":"enable_toast_on_test_env","value":"false"}])"), {-1});
    run.Result("ZegoInit", ZegoInit(1234567, testcred::kValid, 1), {-1});
    // Refused while an engine exists; made when the first one failed.
    run.Result("ZegoInit again", ZegoInit(1234567, testcred::kValid, 1), {1});

    run.Result("loginRoom", loginRoom("room-1", "user-1", "token-1"), {-1});
    run.Result("startPublishingStream", startPublishingStream("stream-1", 0), {-1});
    run.Result("mutePublishStreamAudio", mutePublishStreamAudio(1, 0), {-1});
    run.Result("startPlayingStream", startPlayingStream("remote-1", "", ""), {-1});
    run.Result("setAudioConfig", setAudioConfig(48000, 1, 0), {-1});
    run.Result("SetEffect", SetEffect(1, 1, 1, 0), {-1});
    run.Result("startSoundLevelMonitor", startSoundLevelMonitor(1, 3000), {-1});
    run.Result("muteMicrophone", muteMicrophone(1), {-1});
    run.Result("isMicrophoneMuted", isMicrophoneMuted(), {false});
    run.Result("setAudioDeviceVolume", setAudioDeviceVolume(0, 40), {-1});
    // A volume that could not be set leaves the device's own (the stand-in's 80).
    run.Result("getAudioDeviceVolume", getAudioDeviceVolume(0), {-1, 80});

    // What the engine reports on its own: users and streams with lists, extra info, levels.
    const zego_user users[] = {{"user-2", "two"}, {"user-3", "three"}};
    const zego_stream streams[] = {{{"user-2", "two"}, "remote-1", "extra \"quoted\""}};
    const zego_room_extra_info extra[] = {{"topic", "chat", {"user-2", "two"}, 4294967301ull}};
    const zego_sound_level_info levels[] = {{"remote-1", 12.5f}, {"remote-2", 0.0f}};
    SDK(zego_test_inject_room_user_update)("room-1", 0, users, 2);
    SDK(zego_test_inject_room_stream_update)("room-1", 0, streams, 1, "{}");
    SDK(zego_test_inject_room_extra_info_update)("room-1", extra, 1);
    SDK(zego_test_inject_captured_sound_level)(37.5f);
    SDK(zego_test_inject_remote_sound_levels)(levels, 2);
    SDK(zego_test_inject_debug_error)(1002001, "loginRoom", "not logged in");
    // Delivered while still publishing: the captured level is sent only then.
    if (flush(20000) != 1) run.Problem("the injected events were not all delivered within 20 s");

    run.Result("startSoundLevelMonitor(0)", startSoundLevelMonitor(0, 0), {-1});
    run.Result("switchRoom", switchRoom("room-1", "room-2", "user-1", "token-2"), {-1});
    run.Result("stopPlayingStream", stopPlayingStream("remote-1"), {-1});
    run.Result("stopPublishingStream", stopPublishingStream(0), {-1});
    run.Result("logoutRoom", logoutRoom("room-2"), {-1});
    if (flush(20000) != 1) run.Problem("the engine's events were not all delivered within 20 s");
    run.Result("ZegoUnInit", ZegoUnInit());
    if (flush(20000) != 1) run.Problem("the events after ZegoUnInit were not all delivered within 20 s");
    run.Result("loginRoom without an engine", loginRoom("room-1", "user-1", "token-1"), {-1});

    ::AcquireSRWLockExclusive(&g_events_lock);
    const std::vector<std::string> events = g_events;
    ::ReleaseSRWLockExclusive(&g_events_lock);
    run.Within("the client's events", events, &SoundEvent);
    if (g_overlapped) run.Problem("two callbacks ran at once");
}

const sweep::Registered rtcbridge_scenario{
    {"rtcbridge", L"rtcbridge.dll", /*reload=*/false, /*jobs=*/4, nullptr, &Client, nullptr}};

}  // namespace
