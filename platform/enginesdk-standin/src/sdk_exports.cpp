// ZegoExpressEngine.dll's C surface: each export converts nothing and decides nothing, it
// hands its arguments to the room service (or the message thread). Like every export of
// ours, none lets an exception out: a failure inside becomes ZEGO_ERR_INTERNAL (nothing
// for the void ones). See engine_c.h for the boundary rules.

#include "enginesdk/engine_c.h"
#include "message_thread.h"
#include "room_service.h"
#include "wincore/export_guard.h"

using enginesdk::MessageThread;
using enginesdk::RoomService;

namespace {

template <typename Body>
int32_t Guarded(Body body) noexcept {
    return wincore::GuardedCall(static_cast<int32_t>(ZEGO_ERR_INTERNAL), body);
}

RoomService& Service() { return RoomService::Get(); }

}  // namespace

extern "C" {

int32_t ZEGO_CALL zego_express_engine_init(uint32_t app_id, const char* app_sign, bool is_test_env, int32_t scenario,
                                           const zego_event_callbacks* callbacks, void* context) {
    return Guarded([&] { return Service().CreateEngine(app_id, app_sign, is_test_env, scenario, callbacks, context); });
}

int32_t ZEGO_CALL zego_express_engine_uninit_async(zego_engine_destroyed_callback destroyed, void* context) {
    return Guarded([&] { return Service().DestroyEngine(destroyed, context); });
}

int32_t ZEGO_CALL zego_express_set_engine_config(const zego_engine_config* config) {
    return Guarded([&] { return Service().SetEngineConfig(config); });
}

int32_t ZEGO_CALL zego_express_set_log_config(const zego_log_config* config) {
    return Guarded([&] { return Service().SetLogConfig(config); });
}

void ZEGO_CALL zego_register_api_called_result_callback(zego_api_called_result_callback callback, void* context) {
    wincore::GuardedCall([&] { Service().RegisterApiCalledResult(callback, context); });
}

void ZEGO_CALL zego_register_recv_windows_message_callback(zego_recv_windows_message_callback callback) {
    wincore::GuardedCall([&] { MessageThread::Get().SetReceiver(callback); });
}

void ZEGO_CALL zego_express_post_windows_message(void* message) {
    wincore::GuardedCall([&] { MessageThread::Get().Post(message); });
}

int32_t ZEGO_CALL zego_express_login_room(const char* room_id, const zego_user* user, const zego_room_config* config) {
    return Guarded([&] { return Service().LoginRoom(room_id, user, config); });
}

int32_t ZEGO_CALL zego_express_login_multi_room(const char* room_id, const zego_room_config* config) {
    return Guarded([&] { return Service().LoginMultiRoom(room_id, config); });
}

int32_t ZEGO_CALL zego_express_switch_room(const char* from_room_id, const char* to_room_id,
                                           const zego_room_config* config) {
    return Guarded([&] { return Service().SwitchRoom(from_room_id, to_room_id, config); });
}

int32_t ZEGO_CALL zego_express_logout_room(const char* room_id) {
    return Guarded([&] { return Service().LogoutRoom(room_id); });
}

int32_t ZEGO_CALL zego_express_start_publishing_stream(const char* stream_id, int32_t channel) {
    return Guarded([&] { return Service().StartPublishing(stream_id, channel); });
}

int32_t ZEGO_CALL zego_express_stop_publishing_stream(int32_t channel) {
    return Guarded([&] { return Service().StopPublishing(channel); });
}

int32_t ZEGO_CALL zego_express_mute_publish_stream_audio(bool mute, int32_t channel) {
    return Guarded([&] { return Service().MutePublishAudio(mute, channel); });
}

int32_t ZEGO_CALL zego_express_start_playing_stream(const char* stream_id, const void* canvas) {
    return Guarded([&] { return Service().StartPlaying(stream_id, canvas); });
}

int32_t ZEGO_CALL zego_express_stop_playing_stream(const char* stream_id) {
    return Guarded([&] { return Service().StopPlaying(stream_id); });
}

int32_t ZEGO_CALL zego_express_set_audio_config_by_channel(const zego_audio_config* config, int32_t channel) {
    return Guarded([&] { return Service().SetAudioConfig(config, channel); });
}

int32_t ZEGO_CALL zego_express_set_audio_capture_stereo_mode(int32_t mode) {
    return Guarded([&] { return Service().SetStereoMode(mode); });
}

int32_t ZEGO_CALL zego_express_enable_aec(bool enable) {
    return Guarded([&] { return Service().EnableProcessing("enableAEC", "enable_aec", enable); });
}

int32_t ZEGO_CALL zego_express_enable_agc(bool enable) {
    return Guarded([&] { return Service().EnableProcessing("enableAGC", "enable_agc", enable); });
}

int32_t ZEGO_CALL zego_express_enable_ans(bool enable) {
    return Guarded([&] { return Service().EnableProcessing("enableANS", "enable_ans", enable); });
}

int32_t ZEGO_CALL zego_express_enable_transient_ans(bool enable) {
    return Guarded([&] { return Service().EnableProcessing("enableTransientANS", "enable_transient_ans", enable); });
}

int32_t ZEGO_CALL zego_express_start_sound_level_monitor(uint32_t millisecond) {
    return Guarded([&] { return Service().StartSoundLevelMonitor(millisecond); });
}

int32_t ZEGO_CALL zego_express_stop_sound_level_monitor(void) {
    return Guarded([&] { return Service().StopSoundLevelMonitor(); });
}

int32_t ZEGO_CALL zego_express_mute_microphone(bool mute) {
    return Guarded([&] { return Service().MuteMicrophone(mute); });
}

int32_t ZEGO_CALL zego_express_mute_speaker(bool mute) {
    return Guarded([&] { return Service().MuteSpeaker(mute); });
}

int32_t ZEGO_CALL zego_express_is_microphone_muted(bool* muted) {
    return Guarded([&] { return Service().IsMicrophoneMuted(muted); });
}

int32_t ZEGO_CALL zego_express_is_speaker_muted(bool* muted) {
    return Guarded([&] { return Service().IsSpeakerMuted(muted); });
}

int32_t ZEGO_CALL zego_express_get_default_audio_device_id(int32_t device_type, char* device_id, uint32_t capacity) {
    return Guarded([&] { return Service().GetDefaultAudioDeviceId(device_type, device_id, capacity); });
}

int32_t ZEGO_CALL zego_express_set_audio_device_volume(int32_t device_type, const char* device_id, int32_t volume) {
    return Guarded([&] { return Service().SetAudioDeviceVolume(device_type, device_id, volume); });
}

int32_t ZEGO_CALL zego_express_get_audio_device_volume(int32_t device_type, const char* device_id, int32_t* volume) {
    return Guarded([&] { return Service().GetAudioDeviceVolume(device_type, device_id, volume); });
}

}  // extern "C"
