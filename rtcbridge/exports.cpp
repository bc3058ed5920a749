// The exported C functions: each finds the current engine (the no-engine rule: -1, or
// false for queries), converts its arguments and hands the request on. No exception
// leaves an export.

#include <windows.h>

#include <initializer_list>
#include <memory>
#include <string>

#include "credential.h"
#include "engine_config.h"
#include "event_handlers.h"
#include "event_state.h"
#include "rtcbridge.h"
#include "wincore/export_guard.h"
#include "wincore/module_ref.h"

using namespace ZEGO::EXPRESS;

namespace {

constexpr int32_t kHandedOver = 1;
constexpr int32_t kRefused = -1;
constexpr unsigned long long kLogSize = 5242880;  // 5 MiB
constexpr int kScenario = 2;

bool Flag(int32_t value) { return value != 0; }
bool LowByteFlag(int32_t value) { return (value & 0xFF) != 0; }

// Engine lookup: the SDK reads its current engine under its lock; the operation runs
// outside it. With no engine the export returns its failure result and calls nothing.
template <typename Result, typename Body>
Result WithEngine(Result noEngine, Body body) noexcept {
    return wincore::GuardedCall(noEngine, [&]() -> Result {
        IZegoExpressEngine* engine = ZegoExpressSDK::getEngine();
        if (!engine) return noEngine;
        return body(*engine);
    });
}

// The client's texts: a null pointer is refused before anything reaches the engine, so no
// request is ever half made.
bool AllTexts(std::initializer_list<const char*> texts) {
    for (const char* text : texts) {
        if (!text) return false;
    }
    return true;
}

// As WithEngine, once every text argument is there.
template <typename Body>
int32_t WithEngineAndTexts(std::initializer_list<const char*> texts, Body body) noexcept {
    if (!AllTexts(texts)) return kRefused;
    return WithEngine(kRefused, body);
}

ZegoRoomConfig RoomConfig(const char* token) {
    ZegoRoomConfig config;
    config.maxMemberCount = 0;
    config.isUserStatusNotify = false;
    config.token = token;
    return config;
}

}  // namespace

extern "C" {

void __cdecl InitDLL(void) {}

void __cdecl SetCallBack(EventCallback* callback) {
    wincore::GuardedCall([&] {
        // The engine keeps pointers to this library's code (handlers, message callbacks),
        // so once it has them the library stays loaded for the rest of the process.
        wincore::PinThisModule();
        rtcbridge::g_eventCallback.store(callback ? *callback : nullptr);  // null: no callback
        ZegoExpressSDK::setApiCalledCallback(std::make_shared<rtcbridge::MZegoApiCalledEventHandler>());
    });
}

int32_t __cdecl SetLogPath(void) { return kRefused; }

void __cdecl setLogFile(const char* path) {
    if (!path) return;
    wincore::GuardedCall([&] {
        ZegoLogConfig config;
        config.logPath = path;
        config.logSize = kLogSize;
        ZegoExpressSDK::setLogConfig(config);  // a path that does not fit is refused there
    });
}

int32_t __cdecl ZegoInit(uint32_t appId, const char* credential, int32_t testEnvironment) {
    if (!credential) return kRefused;
    return wincore::GuardedCall(kRefused, [&] {
        if (ZegoExpressSDK::getEngine()) return kRefused;
        wincore::PinThisModule();  // as above: the engine's handlers are our code
        ZegoEngineProfile profile;
        profile.appID = appId;
        profile.appSign = rtcbridge::decryptCredential(credential);
        profile.isTestEnv = LowByteFlag(testEnvironment);
        profile.scenario = static_cast<ZegoScenario>(kScenario);
        IZegoExpressEngine* engine =
            ZegoExpressSDK::createEngine(profile, std::make_shared<rtcbridge::MZegoEventHandler>());
        return engine ? kHandedOver : kRefused;
    });
}

int32_t __cdecl ZegoUnInit(void) {
    wincore::GuardedCall([] {
        IZegoExpressEngine* engine = ZegoExpressSDK::getEngine();
        if (engine) ZegoExpressSDK::destroyEngine(engine);
    });
    return kHandedOver;
}

// -1 only for our own refusals (unreadable, ambiguous once joined, too long): the
// engine's own verdict arrives as its API-call result, like every engine operation's.
int32_t __cdecl setEngineConfig(const char* config) {
    if (!config) return kRefused;
    return wincore::GuardedCall(kRefused, [&] {
        const auto advanced = rtcbridge::ReadEngineConfig(config);
        if (!advanced || !rtcbridge::JoinsUnambiguously(*advanced)) return kRefused;
        ZegoEngineConfig engineConfig;
        engineConfig.advancedConfig = *advanced;
        return ZegoExpressSDK::setEngineConfig(engineConfig) ? kHandedOver : kRefused;
    });
}

int32_t __cdecl loginRoom(const char* roomId, const char* userId, const char* token) {
    return WithEngineAndTexts({roomId, userId, token}, [&](IZegoExpressEngine& engine) {
        ZegoUser user;
        user.userID = userId;
        user.userName = userId;
        engine.loginRoom(roomId, user, RoomConfig(token));
        return kHandedOver;
    });
}

int32_t __cdecl logoutRoom(const char* roomId) {
    return WithEngineAndTexts({roomId}, [&](IZegoExpressEngine& engine) {
        engine.logoutRoom(roomId);
        return kHandedOver;
    });
}

int32_t __cdecl switchRoom(const char* fromRoomId, const char* toRoomId, const char* userId, const char* token) {
    return WithEngineAndTexts({fromRoomId, toRoomId, userId, token}, [&](IZegoExpressEngine& engine) {
        const std::string unusedUser = userId;  // read, not used: the engine keeps its user
        engine.switchRoom(fromRoomId, toRoomId, RoomConfig(token));
        return kHandedOver;
    });
}

int32_t __cdecl loginMultiRoom(const char* roomId, const char* userId, const char* token) {
    return WithEngineAndTexts({roomId, userId, token}, [&](IZegoExpressEngine& engine) {
        const std::string unusedUser = userId;
        engine.loginMultiRoom(roomId, RoomConfig(token));
        return kHandedOver;
    });
}

int32_t __cdecl mutePublishStreamAudio(int32_t mute, int32_t channel) {
    return WithEngine(kRefused, [&](IZegoExpressEngine& engine) {
        engine.mutePublishStreamAudio(Flag(mute), static_cast<ZegoPublishChannel>(channel));
        return kHandedOver;
    });
}

int32_t __cdecl startPublishingStream(const char* streamId, int32_t channel) {
    return WithEngineAndTexts({streamId}, [&](IZegoExpressEngine& engine) {
        engine.startPublishingStream(streamId, static_cast<ZegoPublishChannel>(channel));
        rtcbridge::publishingFlag.store(true);
        return kHandedOver;
    });
}

int32_t __cdecl stopPublishingStream(int32_t channel) {
    return WithEngine(kRefused, [&](IZegoExpressEngine& engine) {
        engine.stopPublishingStream(static_cast<ZegoPublishChannel>(channel));
        rtcbridge::publishingFlag.store(false);
        return kHandedOver;
    });
}

int32_t __cdecl startPlayingStream(const char* streamId, const char* unused1, const char* unused2) {
    return WithEngineAndTexts({streamId, unused1, unused2}, [&](IZegoExpressEngine& engine) {
        const std::string unused = std::string(unused1) + unused2;  // read, not used
        engine.startPlayingStream(streamId, nullptr);
        return kHandedOver;
    });
}

int32_t __cdecl stopPlayingStream(const char* streamId) {
    return WithEngineAndTexts({streamId}, [&](IZegoExpressEngine& engine) {
        engine.stopPlayingStream(streamId);
        return kHandedOver;
    });
}

int32_t __cdecl setAudioConfig(int32_t bitrate, int32_t channels, int32_t codecId) {
    return WithEngine(kRefused, [&](IZegoExpressEngine& engine) {
        ZegoAudioConfig config;
        config.bitrate = bitrate;
        config.channel = channels;
        config.codecID = static_cast<ZegoAudioCodecID>(codecId);
        engine.setAudioConfig(config, ZEGO_PUBLISH_CHANNEL_MAIN);
        return kHandedOver;
    });
}

int32_t __cdecl setAudioCaptureStereoMode(int32_t mode) {
    return WithEngine(kRefused, [&](IZegoExpressEngine& engine) {
        engine.setAudioCaptureStereoMode(static_cast<ZegoAudioCaptureStereoMode>(mode));
        return kHandedOver;
    });
}

int32_t __cdecl SetEffect(int32_t echoCancellation, int32_t gainControl, int32_t noiseSuppression,
                          int32_t transientNoiseSuppression) {
    return WithEngine(kRefused, [&](IZegoExpressEngine& engine) {
        engine.enableAEC(Flag(echoCancellation));
        engine.enableAGC(Flag(gainControl));
        engine.enableANS(Flag(noiseSuppression));
        engine.enableTransientANS(Flag(transientNoiseSuppression));
        return kHandedOver;
    });
}

int32_t __cdecl startSoundLevelMonitor(int32_t enable, uint32_t intervalMs) {
    return WithEngine(kRefused, [&](IZegoExpressEngine& engine) {
        if (LowByteFlag(enable)) {
            engine.startSoundLevelMonitor(intervalMs);
        } else {
            engine.stopSoundLevelMonitor();
        }
        return kHandedOver;
    });
}

int32_t __cdecl muteMicrophone(int32_t mute) {
    return WithEngine(kRefused, [&](IZegoExpressEngine& engine) {
        engine.muteMicrophone(Flag(mute));
        return kHandedOver;
    });
}

int32_t __cdecl muteSpeaker(int32_t mute) {
    return WithEngine(kRefused, [&](IZegoExpressEngine& engine) {
        engine.muteSpeaker(Flag(mute));
        return kHandedOver;
    });
}

bool __cdecl isMicrophoneMuted(void) {
    return WithEngine(false, [](IZegoExpressEngine& engine) { return engine.isMicrophoneMuted(); });
}

bool __cdecl isSpeakerMuted(void) {
    return WithEngine(false, [](IZegoExpressEngine& engine) { return engine.isSpeakerMuted(); });
}

int32_t __cdecl setAudioDeviceVolume(int32_t deviceType, int32_t volume) {
    return WithEngine(kRefused, [&](IZegoExpressEngine& engine) {
        const auto type = static_cast<ZegoAudioDeviceType>(deviceType);
        engine.setAudioDeviceVolume(type, engine.getDefaultAudioDeviceID(type), volume);
        return kHandedOver;
    });
}

int32_t __cdecl getAudioDeviceVolume(int32_t deviceType) {
    return WithEngine(kRefused, [&](IZegoExpressEngine& engine) {
        const auto type = static_cast<ZegoAudioDeviceType>(deviceType);
        return static_cast<int32_t>(engine.getAudioDeviceVolume(type, engine.getDefaultAudioDeviceID(type)));
    });
}

}  // extern "C"
