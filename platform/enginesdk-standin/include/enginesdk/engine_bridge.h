#pragma once
// The bridge between the engine's C functions (engine_c.h) and the C++ interfaces of
// this module: the engine object that makes one C call per operation, the module's SDK
// state, and the C callbacks that copy each event into C++ values and post it to the
// message thread. Every function the DLL calls is a C boundary: nothing unwinds into it.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "enginesdk/engine_c.h"
#include "enginesdk/engine_interfaces.h"
#include "enginesdk/engine_types.h"
#include "wincore/srw_lock.h"

namespace ZEGO::EXPRESS {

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
    void switchRoom(const std::string& fromRoomID, const std::string& toRoomID, const ZegoRoomConfig& config) override {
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
    wincore::SrwLock lock;
    IZegoExpressEngine* engine = nullptr;
    wincore::SrwLock handlerLock;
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
    } catch (...) {}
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
    std::lock_guard<wincore::SrwLock> guard(State().handlerLock);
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
    for (uint32_t i = 0; s && i < n; ++i)
        out.push_back(ZegoStream{User(s[i].user), Text(s[i].stream_id), Text(s[i].extra_info)});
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
    static void ZEGO_CALL RoomStream(const char* room, int32_t type, const zego_stream* s, uint32_t n, const char* data,
                                     void*) noexcept {
        AtBoundary([&] {
            PostEvent([r = Text(room), type, list = Streams(s, n), d = Text(data)](IZegoEventHandler& h) {
                h.onRoomStreamUpdate(r, static_cast<ZegoUpdateType>(type), list, d);
            });
        });
    }
    static void ZEGO_CALL RoomStreamExtraInfo(const char* room, const zego_stream* s, uint32_t n, void*) noexcept {
        AtBoundary([&] {
            PostEvent([r = Text(room), list = Streams(s, n)](IZegoEventHandler& h) {
                h.onRoomStreamExtraInfoUpdate(r, list);
            });
        });
    }
    static void ZEGO_CALL RoomExtraInfo(const char* room, const zego_room_extra_info* infos, uint32_t n,
                                        void*) noexcept {
        AtBoundary([&] {
            std::vector<ZegoRoomExtraInfo> list;
            for (uint32_t i = 0; infos && i < n; ++i)
                list.push_back(ZegoRoomExtraInfo{Text(infos[i].key), Text(infos[i].value), User(infos[i].update_user),
                                                 infos[i].update_time});
            PostEvent(
                [r = Text(room), list = std::move(list)](IZegoEventHandler& h) { h.onRoomExtraInfoUpdate(r, list); });
        });
    }
    static void ZEGO_CALL PublisherState(const char* stream, int32_t state, int32_t code, const char* data,
                                         void*) noexcept {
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
    static void ZEGO_CALL PlayerState(const char* stream, int32_t state, int32_t code, const char* data,
                                      void*) noexcept {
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
        AtBoundary([&] { PostEvent([level](IZegoEventHandler& h) { h.onCapturedSoundLevelUpdate(level); }); });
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
                std::lock_guard<wincore::SrwLock> guard(State().handlerLock);
                handler = State().apiHandler;
            }
            Post([handler, code, f = Text(func), i = Text(info)]() {
                if (auto h = handler.lock()) h->onApiCalledResult(code, f, i);
            });
        });
    }

    static const zego_event_callbacks& Table() {
        static const zego_event_callbacks table{
            &DebugError,  &EngineState,         &RoomState,          &RoomOnlineUserCount, &RoomUser,
            &RoomStream,  &RoomStreamExtraInfo, &RoomExtraInfo,      &PublisherState,      &PublisherQuality,
            &PlayerState, &PlayerQuality,       &CapturedSoundLevel, &RemoteSoundLevels};
        return table;
    }
};

}  // namespace detail

}  // namespace ZEGO::EXPRESS
