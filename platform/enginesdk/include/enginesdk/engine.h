#pragma once
// The engine SDK's C++ interface: the engine (IZegoExpressEngine), its event handler
// (IZegoEventHandler), the API-call result handler (IZegoApiCalledEventHandler), the
// types their operations and events carry, and ZegoExpressSDK, which creates, finds and
// destroys the one engine of the process.
//
// Header only, on purpose. Each module links its own static C++ runtime, so no C++
// object may cross a DLL boundary. Everything in this file is compiled into the module
// that uses the SDK: the engine object, the handlers (held by std::shared_ptr), the
// interface's lock and the current engine all live there, and are created and destroyed
// there. Towards ZegoExpressEngine.dll only the plain C functions of engine_c.h are
// called. The DLL raises its C events on its service thread; the callbacks below copy
// them into C++ values and post one closure per event with
// zego_express_post_windows_message; the DLL's message thread hands each back to
// OnWindowsMessage here, which runs it and frees it (allocated and freed in this
// module). So every handler call happens on the message thread, one at a time, in the
// order raised.
//
// Handler lifetime: ZegoExpressSDK keeps the event handler of the last createEngine
// (successful or not) until the next createEngine replaces it, and the API-call result
// handler until the next setApiCalledCallback. Posted closures hold weak references: an
// event whose handler has been released by its turn is dropped.

#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "enginesdk/engine_c.h"
#include "enginesdk/engine_types.h"

namespace ZEGO::EXPRESS {

class IZegoEventHandler {
public:
    virtual ~IZegoEventHandler() = default;

    virtual void onDebugError(int /*errorCode*/, const std::string& /*funcName*/, const std::string& /*info*/) {}
    virtual void onEngineStateUpdate(ZegoEngineState /*state*/) {}
    virtual void onRoomStateUpdate(const std::string& /*roomID*/, ZegoRoomState /*state*/, int /*errorCode*/,
                                   const std::string& /*extendedData*/) {}
    virtual void onRoomUserUpdate(const std::string& /*roomID*/, ZegoUpdateType /*updateType*/,
                                  const std::vector<ZegoUser>& /*userList*/) {}
    virtual void onRoomOnlineUserCountUpdate(const std::string& /*roomID*/, int /*count*/) {}
    // The older form without extended data; the engine raises the newer one below.
    virtual void onRoomStreamUpdate(const std::string& /*roomID*/, ZegoUpdateType /*updateType*/,
                                    const std::vector<ZegoStream>& /*streamList*/) {}
    virtual void onRoomStreamUpdate(const std::string& /*roomID*/, ZegoUpdateType /*updateType*/,
                                    const std::vector<ZegoStream>& /*streamList*/,
                                    const std::string& /*extendedData*/) {}
    virtual void onRoomStreamExtraInfoUpdate(const std::string& /*roomID*/,
                                             const std::vector<ZegoStream>& /*streamList*/) {}
    virtual void onRoomExtraInfoUpdate(const std::string& /*roomID*/,
                                       const std::vector<ZegoRoomExtraInfo>& /*roomExtraInfoList*/) {}
    virtual void onPublisherStateUpdate(const std::string& /*streamID*/, ZegoPublisherState /*state*/,
                                        int /*errorCode*/, const std::string& /*extendedData*/) {}
    virtual void onPublisherQualityUpdate(const std::string& /*streamID*/,
                                          const ZegoPublishStreamQuality& /*quality*/) {}
    virtual void onPublisherCapturedAudioFirstFrame() {}
    virtual void onPlayerStateUpdate(const std::string& /*streamID*/, ZegoPlayerState /*state*/, int /*errorCode*/,
                                     const std::string& /*extendedData*/) {}
    virtual void onPlayerQualityUpdate(const std::string& /*streamID*/, const ZegoPlayStreamQuality& /*quality*/) {}
    virtual void onPlayerRecvAudioFirstFrame(const std::string& /*streamID*/) {}
    virtual void onCapturedSoundLevelUpdate(float /*soundLevel*/) {}
    virtual void onRemoteSoundLevelUpdate(const std::unordered_map<std::string, float>& /*soundLevels*/) {}
    virtual void onAudioDeviceStateChanged(ZegoUpdateType /*updateType*/, int /*deviceType*/,
                                           const std::string& /*deviceID*/) {}
    virtual void onAudioDeviceVolumeChanged(int /*deviceType*/, const std::string& /*deviceID*/, int /*volume*/) {}
    virtual void onDeviceError(int /*errorCode*/, const std::string& /*deviceName*/) {}
    virtual void onRemoteMicStateUpdate(const std::string& /*streamID*/, int /*state*/) {}
    virtual void onIMRecvBroadcastMessage(const std::string& /*roomID*/) {}
    virtual void onIMRecvBarrageMessage(const std::string& /*roomID*/) {}
    virtual void onIMRecvCustomCommand(const std::string& /*roomID*/, const ZegoUser& /*fromUser*/,
                                       const std::string& /*command*/) {}
    virtual void onNetworkModeChanged(int /*mode*/) {}
};

class IZegoApiCalledEventHandler {
public:
    virtual ~IZegoApiCalledEventHandler() = default;
    virtual void onApiCalledResult(int /*errorCode*/, const std::string& /*funcName*/, const std::string& /*info*/) {}
};

// The engine. Operations hand the request to the engine and return at once; the outcome
// arrives as the API-call result and engine events.
class IZegoExpressEngine {
public:
    virtual ~IZegoExpressEngine() = default;

    virtual void loginRoom(const std::string& roomID, const ZegoUser& user, const ZegoRoomConfig& config) = 0;
    virtual void loginMultiRoom(const std::string& roomID, const ZegoRoomConfig& config) = 0;
    virtual void switchRoom(const std::string& fromRoomID, const std::string& toRoomID,
                            const ZegoRoomConfig& config) = 0;
    virtual void logoutRoom(const std::string& roomID) = 0;

    virtual void startPublishingStream(const std::string& streamID, ZegoPublishChannel channel) = 0;
    virtual void stopPublishingStream(ZegoPublishChannel channel) = 0;
    virtual void mutePublishStreamAudio(bool mute, ZegoPublishChannel channel) = 0;
    virtual void startPlayingStream(const std::string& streamID, const ZegoCanvas* canvas) = 0;
    virtual void stopPlayingStream(const std::string& streamID) = 0;

    virtual void setAudioConfig(const ZegoAudioConfig& config, ZegoPublishChannel channel) = 0;
    virtual void setAudioCaptureStereoMode(ZegoAudioCaptureStereoMode mode) = 0;
    virtual void enableAEC(bool enable) = 0;
    virtual void enableAGC(bool enable) = 0;
    virtual void enableANS(bool enable) = 0;
    virtual void enableTransientANS(bool enable) = 0;
    virtual void startSoundLevelMonitor(unsigned int millisecond) = 0;
    virtual void stopSoundLevelMonitor() = 0;

    virtual void muteMicrophone(bool mute) = 0;
    virtual void muteSpeaker(bool mute) = 0;
    virtual bool isMicrophoneMuted() = 0;
    virtual bool isSpeakerMuted() = 0;

    virtual std::string getDefaultAudioDeviceID(ZegoAudioDeviceType deviceType) = 0;
    virtual void setAudioDeviceVolume(ZegoAudioDeviceType deviceType, const std::string& deviceID, int volume) = 0;
    virtual int getAudioDeviceVolume(ZegoAudioDeviceType deviceType, const std::string& deviceID) = 0;
};

namespace detail {

// Every engine operation is one C call; the engine object has no state of its own, so
// the one instance of the process is never freed.
class ExpressEngineC final : public IZegoExpressEngine {
public:
    void loginRoom(const std::string& roomID, const ZegoUser& user, const ZegoRoomConfig& config) override {
        const zego_user u{user.userID.c_str(), user.userName.c_str()};
        const zego_room_config c = ToC(config);
        zego_express_login_room(roomID.c_str(), &u, &c);
    }
    void loginMultiRoom(const std::string& roomID, const ZegoRoomConfig& config) override {
        const zego_room_config c = ToC(config);
        zego_express_login_multi_room(roomID.c_str(), &c);
    }
    void switchRoom(const std::string& fromRoomID, const std::string& toRoomID,
                    const ZegoRoomConfig& config) override {
        const zego_room_config c = ToC(config);
        zego_express_switch_room(fromRoomID.c_str(), toRoomID.c_str(), &c);
    }
    void logoutRoom(const std::string& roomID) override { zego_express_logout_room(roomID.c_str()); }

    void startPublishingStream(const std::string& streamID, ZegoPublishChannel channel) override {
        zego_express_start_publishing_stream(streamID.c_str(), static_cast<int32_t>(channel));
    }
    void stopPublishingStream(ZegoPublishChannel channel) override {
        zego_express_stop_publishing_stream(static_cast<int32_t>(channel));
    }
    void mutePublishStreamAudio(bool mute, ZegoPublishChannel channel) override {
        zego_express_mute_publish_stream_audio(mute, static_cast<int32_t>(channel));
    }
    void startPlayingStream(const std::string& streamID, const ZegoCanvas* canvas) override {
        zego_express_start_playing_stream(streamID.c_str(), canvas ? canvas->view : nullptr);
    }
    void stopPlayingStream(const std::string& streamID) override { zego_express_stop_playing_stream(streamID.c_str()); }

    void setAudioConfig(const ZegoAudioConfig& config, ZegoPublishChannel channel) override {
        const zego_audio_config c{config.bitrate, config.channel, static_cast<int32_t>(config.codecID)};
        zego_express_set_audio_config_by_channel(&c, static_cast<int32_t>(channel));
    }
    void setAudioCaptureStereoMode(ZegoAudioCaptureStereoMode mode) override {
        zego_express_set_audio_capture_stereo_mode(static_cast<int32_t>(mode));
    }
    void enableAEC(bool enable) override { zego_express_enable_aec(enable); }
    void enableAGC(bool enable) override { zego_express_enable_agc(enable); }
    void enableANS(bool enable) override { zego_express_enable_ans(enable); }
    void enableTransientANS(bool enable) override { zego_express_enable_transient_ans(enable); }
    void startSoundLevelMonitor(unsigned int millisecond) override {
        zego_express_start_sound_level_monitor(millisecond);
    }
    void stopSoundLevelMonitor() override { zego_express_stop_sound_level_monitor(); }

    void muteMicrophone(bool mute) override { zego_express_mute_microphone(mute); }
    void muteSpeaker(bool mute) override { zego_express_mute_speaker(mute); }
    bool isMicrophoneMuted() override {
        bool muted = false;
        zego_express_is_microphone_muted(&muted);
        return muted;
    }
    bool isSpeakerMuted() override {
        bool muted = false;
        zego_express_is_speaker_muted(&muted);
        return muted;
    }

    std::string getDefaultAudioDeviceID(ZegoAudioDeviceType deviceType) override {
        char id[ZEGO_FIXED_FIELD_SIZE] = {};
        zego_express_get_default_audio_device_id(static_cast<int32_t>(deviceType), id, sizeof id);
        return id;
    }
    void setAudioDeviceVolume(ZegoAudioDeviceType deviceType, const std::string& deviceID, int volume) override {
        zego_express_set_audio_device_volume(static_cast<int32_t>(deviceType), deviceID.c_str(), volume);
    }
    int getAudioDeviceVolume(ZegoAudioDeviceType deviceType, const std::string& deviceID) override {
        int32_t volume = -1;
        zego_express_get_audio_device_volume(static_cast<int32_t>(deviceType), deviceID.c_str(), &volume);
        return volume;
    }

private:
    static zego_room_config ToC(const ZegoRoomConfig& config) {
        return zego_room_config{config.maxMemberCount, config.isUserStatusNotify, config.token.c_str()};
    }
};

// State of the SDK interface in this module. The interface's lock guards the current
// engine and may be held across the engine's init and uninit; the handler lock guards
// only the two handler references and is never held while calling the DLL, because the
// DLL's service thread takes it while raising an event (and uninit waits for that).
struct SdkState {
    std::mutex lock;
    IZegoExpressEngine* engine = nullptr;
    std::mutex handlerLock;
    std::shared_ptr<IZegoEventHandler> eventHandler;
    std::shared_ptr<IZegoApiCalledEventHandler> apiHandler;
};

inline SdkState& State() {
    static SdkState* state = new SdkState;  // never destroyed: the message thread may outlive statics
    return *state;
}

inline ExpressEngineC& EngineInstance() {
    static ExpressEngineC* engine = new ExpressEngineC;
    return *engine;
}

// Runs the body of a function the DLL calls. Nothing may unwind into the DLL's frames
// (they are not ours and may not even be C++): whatever is thrown (an allocation that
// failed while copying an event, say) ends here, and the event is dropped.
template <typename Body>
void AtBoundary(Body&& body) noexcept {
    try {
        body();
    } catch (...) {
    }
}

using Closure = std::function<void()>;

// The DLL's message thread calls this for every posted closure: a handler's exception
// ends with its event, the message thread goes on.
inline void ZEGO_CALL OnWindowsMessage(void* message) noexcept {
    std::unique_ptr<Closure> run(static_cast<Closure*>(message));
    AtBoundary([&] {
        if (run && *run) (*run)();
    });
}

inline void Post(Closure closure) {
    static const bool registered = [] {
        zego_register_recv_windows_message_callback(&OnWindowsMessage);
        return true;
    }();
    (void)registered;
    zego_express_post_windows_message(new Closure(std::move(closure)));
}

inline std::weak_ptr<IZegoEventHandler> EventHandler() {
    std::lock_guard<std::mutex> guard(State().handlerLock);
    return State().eventHandler;
}

// Posts a call of the current event handler; it is dropped if the handler is gone by then.
template <typename Call>
void PostEvent(Call call) {
    Post([handler = EventHandler(), call = std::move(call)]() {
        if (auto h = handler.lock()) call(*h);
    });
}

inline std::string Text(const char* s) { return s ? std::string(s) : std::string(); }
inline ZegoUser User(const zego_user& u) { return ZegoUser{Text(u.user_id), Text(u.user_name)}; }
inline std::vector<ZegoStream> Streams(const zego_stream* s, uint32_t n) {
    std::vector<ZegoStream> out;
    for (uint32_t i = 0; s && i < n; ++i) out.push_back(ZegoStream{User(s[i].user), Text(s[i].stream_id), Text(s[i].extra_info)});
    return out;
}

// C events of the DLL (service thread) -> posted C++ handler calls (message thread).
// Each is a C boundary: its body runs inside AtBoundary.
struct EventBridge {
    static void ZEGO_CALL DebugError(int32_t code, const char* func, const char* info, void*) noexcept {
        AtBoundary([&] {
            PostEvent([code, f = Text(func), i = Text(info)](IZegoEventHandler& h) { h.onDebugError(code, f, i); });
        });
    }
    static void ZEGO_CALL EngineState(int32_t state, void*) noexcept {
        AtBoundary([&] {
            PostEvent([state](IZegoEventHandler& h) { h.onEngineStateUpdate(static_cast<ZegoEngineState>(state)); });
        });
    }
    static void ZEGO_CALL RoomState(const char* room, int32_t state, int32_t code, const char* data, void*) noexcept {
        AtBoundary([&] {
            PostEvent([r = Text(room), state, code, d = Text(data)](IZegoEventHandler& h) {
                h.onRoomStateUpdate(r, static_cast<ZegoRoomState>(state), code, d);
            });
        });
    }
    static void ZEGO_CALL RoomOnlineUserCount(const char* room, int32_t count, void*) noexcept {
        AtBoundary([&] {
            PostEvent([r = Text(room), count](IZegoEventHandler& h) { h.onRoomOnlineUserCountUpdate(r, count); });
        });
    }
    static void ZEGO_CALL RoomUser(const char* room, int32_t type, const zego_user* users, uint32_t n, void*) noexcept {
        AtBoundary([&] {
            std::vector<ZegoUser> list;
            for (uint32_t i = 0; users && i < n; ++i) list.push_back(User(users[i]));
            PostEvent([r = Text(room), type, list = std::move(list)](IZegoEventHandler& h) {
                h.onRoomUserUpdate(r, static_cast<ZegoUpdateType>(type), list);
            });
        });
    }
    static void ZEGO_CALL RoomStream(const char* room, int32_t type, const zego_stream* s, uint32_t n,
                                     const char* data, void*) noexcept {
        AtBoundary([&] {
            PostEvent([r = Text(room), type, list = Streams(s, n), d = Text(data)](IZegoEventHandler& h) {
                h.onRoomStreamUpdate(r, static_cast<ZegoUpdateType>(type), list, d);
            });
        });
    }
    static void ZEGO_CALL RoomStreamExtraInfo(const char* room, const zego_stream* s, uint32_t n, void*) noexcept {
        AtBoundary([&] {
            PostEvent([r = Text(room), list = Streams(s, n)](IZegoEventHandler& h) { h.onRoomStreamExtraInfoUpdate(r, list); });
        });
    }
    static void ZEGO_CALL RoomExtraInfo(const char* room, const zego_room_extra_info* infos, uint32_t n, void*) noexcept {
        AtBoundary([&] {
            std::vector<ZegoRoomExtraInfo> list;
            for (uint32_t i = 0; infos && i < n; ++i)
                list.push_back(ZegoRoomExtraInfo{Text(infos[i].key), Text(infos[i].value), User(infos[i].update_user),
                                                 infos[i].update_time});
            PostEvent([r = Text(room), list = std::move(list)](IZegoEventHandler& h) { h.onRoomExtraInfoUpdate(r, list); });
        });
    }
    static void ZEGO_CALL PublisherState(const char* stream, int32_t state, int32_t code, const char* data, void*) noexcept {
        AtBoundary([&] {
            PostEvent([s = Text(stream), state, code, d = Text(data)](IZegoEventHandler& h) {
                h.onPublisherStateUpdate(s, static_cast<ZegoPublisherState>(state), code, d);
            });
        });
    }
    static void ZEGO_CALL PublisherQuality(const char* stream, const zego_publish_stream_quality* q, void*) noexcept {
        AtBoundary([&] {
            if (!q) return;
            ZegoPublishStreamQuality quality;
            quality.rtt = q->rtt;
            quality.packetLostRate = q->packet_lost_rate;
            quality.level = static_cast<ZegoStreamQualityLevel>(q->level);
            quality.totalSendBytes = q->total_send_bytes;
            quality.audioSendBytes = q->audio_send_bytes;
            PostEvent([s = Text(stream), quality](IZegoEventHandler& h) { h.onPublisherQualityUpdate(s, quality); });
        });
    }
    static void ZEGO_CALL PlayerState(const char* stream, int32_t state, int32_t code, const char* data, void*) noexcept {
        AtBoundary([&] {
            PostEvent([s = Text(stream), state, code, d = Text(data)](IZegoEventHandler& h) {
                h.onPlayerStateUpdate(s, static_cast<ZegoPlayerState>(state), code, d);
            });
        });
    }
    static void ZEGO_CALL PlayerQuality(const char* stream, const zego_play_stream_quality* q, void*) noexcept {
        AtBoundary([&] {
            if (!q) return;
            ZegoPlayStreamQuality quality;
            quality.rtt = q->rtt;
            quality.packetLostRate = q->packet_lost_rate;
            quality.level = static_cast<ZegoStreamQualityLevel>(q->level);
            quality.peerToPeerDelay = q->peer_to_peer_delay;
            quality.peerToPeerPacketLostRate = q->peer_to_peer_packet_lost_rate;
            quality.totalRecvBytes = q->total_recv_bytes;
            quality.audioRecvBytes = q->audio_recv_bytes;
            PostEvent([s = Text(stream), quality](IZegoEventHandler& h) { h.onPlayerQualityUpdate(s, quality); });
        });
    }
    static void ZEGO_CALL CapturedSoundLevel(float level, void*) noexcept {
        AtBoundary([&] {
            PostEvent([level](IZegoEventHandler& h) { h.onCapturedSoundLevelUpdate(level); });
        });
    }
    static void ZEGO_CALL RemoteSoundLevels(const zego_sound_level_info* infos, uint32_t n, void*) noexcept {
        AtBoundary([&] {
            std::unordered_map<std::string, float> levels;
            for (uint32_t i = 0; infos && i < n; ++i) levels[Text(infos[i].stream_id)] = infos[i].sound_level;
            PostEvent([levels = std::move(levels)](IZegoEventHandler& h) { h.onRemoteSoundLevelUpdate(levels); });
        });
    }
    static void ZEGO_CALL ApiCalledResult(int32_t code, const char* func, const char* info, void*) noexcept {
        AtBoundary([&] {
            std::weak_ptr<IZegoApiCalledEventHandler> handler;
            {
                std::lock_guard<std::mutex> guard(State().handlerLock);
                handler = State().apiHandler;
            }
            Post([handler, code, f = Text(func), i = Text(info)]() {
                if (auto h = handler.lock()) h->onApiCalledResult(code, f, i);
            });
        });
    }

    static const zego_event_callbacks& Table() {
        static const zego_event_callbacks table{
            &DebugError,       &EngineState,         &RoomState,      &RoomOnlineUserCount, &RoomUser,
            &RoomStream,       &RoomStreamExtraInfo, &RoomExtraInfo,  &PublisherState,      &PublisherQuality,
            &PlayerState,      &PlayerQuality,       &CapturedSoundLevel, &RemoteSoundLevels};
        return table;
    }
};

}  // namespace detail

// Copies text into a fixed field of the C interface. Returns false, writing nothing,
// when the text and its terminating NUL do not fit: settings are refused, never cut.
inline bool CopyToFixedField(const std::string& text, char (&field)[ZEGO_FIXED_FIELD_SIZE]) {
    if (text.size() >= sizeof field) return false;
    std::memset(field, 0, sizeof field);
    std::memcpy(field, text.data(), text.size());
    return true;
}

// The advanced configuration as the engine reads it: "key=value;" for every pair.
inline std::string JoinAdvancedConfig(const std::map<std::string, std::string>& advanced) {
    std::string joined;
    for (const auto& [key, value] : advanced) joined += key + "=" + value + ";";
    return joined;
}

class ZegoExpressSDK {
public:
    // Creates the engine of the process, or returns nullptr: an engine already exists,
    // or the engine refused the sign. The handler is kept either way (until the next
    // createEngine), so the refusal's debug error reaches it.
    static IZegoExpressEngine* createEngine(const ZegoEngineProfile& profile,
                                           std::shared_ptr<IZegoEventHandler> eventHandler) {
        auto& state = detail::State();
        std::lock_guard<std::mutex> guard(state.lock);
        if (state.engine) return nullptr;
        {
            std::lock_guard<std::mutex> handlers(state.handlerLock);
            state.eventHandler = std::move(eventHandler);
        }
        const int32_t error = zego_express_engine_init(profile.appID, profile.appSign.c_str(), profile.isTestEnv,
                                                       static_cast<int32_t>(profile.scenario),
                                                       &detail::EventBridge::Table(), nullptr);
        if (error != 0) return nullptr;
        state.engine = &detail::EngineInstance();
        return state.engine;
    }

    // The engine is gone when this returns; no new engine events are raised, posted ones
    // are still delivered. The callback, if any, runs once the engine has stopped.
    static void destroyEngine(IZegoExpressEngine*& engine, zego_engine_destroyed_callback callback = nullptr,
                              void* context = nullptr) {
        auto& state = detail::State();
        std::lock_guard<std::mutex> guard(state.lock);
        if (!engine || engine != state.engine) return;
        zego_express_engine_uninit_async(callback, context);
        state.engine = nullptr;
        engine = nullptr;
    }

    static IZegoExpressEngine* getEngine() {
        auto& state = detail::State();
        std::lock_guard<std::mutex> guard(state.lock);
        return state.engine;
    }

    // Hands the engine configuration over and returns true. Returns false, handing
    // nothing over, when the log path or the joined advanced configuration does not fit
    // its 512-byte field. The engine's own verdict arrives as its API-call result.
    static bool setEngineConfig(const ZegoEngineConfig& config) {
        zego_engine_config c{};
        zego_log_config log{};
        if (config.logConfig) {
            if (!CopyToFixedField(config.logConfig->logPath, log.log_path)) return false;
            log.log_size = config.logConfig->logSize;
            c.log_config = &log;
        }
        if (!CopyToFixedField(JoinAdvancedConfig(config.advancedConfig), c.advanced_config)) return false;
        zego_express_set_engine_config(&c);
        return true;
    }

    // Same rule for the log path: a path that does not fit is refused.
    static bool setLogConfig(const ZegoLogConfig& config) {
        zego_log_config log{};
        if (!CopyToFixedField(config.logPath, log.log_path)) return false;
        log.log_size = config.logSize;
        zego_express_set_log_config(&log);
        return true;
    }

    static void setApiCalledCallback(std::shared_ptr<IZegoApiCalledEventHandler> callback) {
        auto& state = detail::State();
        {
            std::lock_guard<std::mutex> guard(state.handlerLock);
            state.apiHandler = std::move(callback);
        }
        zego_register_api_called_result_callback(&detail::EventBridge::ApiCalledResult, nullptr);
    }
};

}  // namespace ZEGO::EXPRESS
