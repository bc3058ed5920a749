// The audio path and the devices: configuration, processing switches, the sound-level
// monitor, muting, the default devices and their volumes.

#include "room_service.h"

#include <cstring>
#include <string>

namespace enginesdk {
namespace {

constexpr const char* kInputDevice = "torvia-default-microphone";
constexpr const char* kOutputDevice = "torvia-default-speaker";

int32_t CheckDevice(int32_t device_type, const char* device_id) {
    if (device_type != 0 && device_type != 1) return ZEGO_ERR_DEVICE_INVALID_TYPE;
    if (Text(device_id) != (device_type == 0 ? kInputDevice : kOutputDevice)) return ZEGO_ERR_DEVICE_INVALID_ID;
    return 0;
}

}  // namespace

int32_t RoomService::SetAudioConfig(const zego_audio_config* config, int32_t channel) {
    return Operation("setAudioConfig", [&] {
        const zego_audio_config c = config ? *config : zego_audio_config{};
        Log("set_audio_config bitrate=" + std::to_string(c.bitrate) + " channels=" + std::to_string(c.channel) +
            " codec=" + std::to_string(c.codec_id) + " channel=" + std::to_string(channel));
        if (!ValidChannel(channel))
            return Finish(ZEGO_ERR_PUBLISHER_INVALID_CHANNEL, "setAudioConfig", "invalid channel");
        return Finish(0, "setAudioConfig", "");
    });
}

int32_t RoomService::SetStereoMode(int32_t mode) {
    return Operation("setAudioCaptureStereoMode", [&] {
        Log("set_stereo_mode " + std::to_string(mode));
        return Finish(0, "setAudioCaptureStereoMode", "");
    });
}

int32_t RoomService::StartSoundLevelMonitor(uint32_t millisecond) {
    return Operation("startSoundLevelMonitor", [&] {
        Log("start_sound_level_monitor " + std::to_string(millisecond));
        if (millisecond < 100 || millisecond > 3000)
            return Finish(ZEGO_ERR_SOUND_LEVEL_INVALID_INTERVAL, "startSoundLevelMonitor", "interval out of 100..3000");
        m_monitorInterval = millisecond;
        m_nextLevel = Clock::now() + std::chrono::milliseconds(millisecond);
        Finish(0, "startSoundLevelMonitor", "");
        Wake();
        return 0;
    });
}

int32_t RoomService::StopSoundLevelMonitor() {
    return Operation("stopSoundLevelMonitor", [&] {
        Log("stop_sound_level_monitor");
        m_monitorInterval = 0;
        return Finish(0, "stopSoundLevelMonitor", "");
    });
}

int32_t RoomService::MuteMicrophone(bool mute) {
    return Operation("muteMicrophone", [&] {
        Log(std::string("mute_microphone ") + (mute ? "1" : "0"));
        m_micMuted = mute;
        return Finish(0, "muteMicrophone", "");
    });
}

int32_t RoomService::MuteSpeaker(bool mute) {
    return Operation("muteSpeaker", [&] {
        Log(std::string("mute_speaker ") + (mute ? "1" : "0"));
        m_speakerMuted = mute;
        return Finish(0, "muteSpeaker", "");
    });
}

int32_t RoomService::IsMicrophoneMuted(bool* muted) {
    return Operation("isMicrophoneMuted", [&] {
        if (muted) *muted = m_micMuted;
        return Finish(0, "isMicrophoneMuted", "");
    });
}

int32_t RoomService::IsSpeakerMuted(bool* muted) {
    return Operation("isSpeakerMuted", [&] {
        if (muted) *muted = m_speakerMuted;
        return Finish(0, "isSpeakerMuted", "");
    });
}

int32_t RoomService::GetDefaultAudioDeviceId(int32_t device_type, char* device_id, uint32_t capacity) {
    if (device_id && capacity) device_id[0] = 0;
    return Operation("getDefaultAudioDeviceID", [&] {
        Log("get_default_audio_device " + std::to_string(device_type));
        if (device_type != 0 && device_type != 1)
            return Finish(ZEGO_ERR_DEVICE_INVALID_TYPE, "getDefaultAudioDeviceID", "invalid device type");
        const char* id = device_type == 0 ? kInputDevice : kOutputDevice;
        if (device_id && capacity) {
            std::strncpy(device_id, id, capacity - 1);
            device_id[capacity - 1] = 0;
        }
        return Finish(0, "getDefaultAudioDeviceID", "");
    });
}

int32_t RoomService::SetAudioDeviceVolume(int32_t device_type, const char* device_id, int32_t volume) {
    return Operation("setAudioDeviceVolume", [&] {
        Log("set_audio_device_volume " + std::to_string(device_type) + " " + Text(device_id) + " " +
            std::to_string(volume));
        if (const int32_t code = CheckDevice(device_type, device_id))
            return Finish(code, "setAudioDeviceVolume", "invalid device");
        if (volume < 0 || volume > 100)
            return Finish(ZEGO_ERR_DEVICE_INVALID_VOLUME, "setAudioDeviceVolume", "volume out of 0..100");
        m_volume[device_type] = volume;
        return Finish(0, "setAudioDeviceVolume", "");
    });
}

int32_t RoomService::GetAudioDeviceVolume(int32_t device_type, const char* device_id, int32_t* volume) {
    if (volume) *volume = -1;
    return Operation("getAudioDeviceVolume", [&] {
        Log("get_audio_device_volume " + std::to_string(device_type) + " " + Text(device_id));
        if (const int32_t code = CheckDevice(device_type, device_id))
            return Finish(code, "getAudioDeviceVolume", "invalid device");
        if (volume) *volume = m_volume[device_type];
        return Finish(0, "getAudioDeviceVolume", "");
    });
}

int32_t RoomService::EnableProcessing(const char* op, const char* logName, bool enable) {
    return Operation(op, [&] {
        Log(std::string(logName) + " " + (enable ? "1" : "0"));
        return Finish(0, op, "");
    });
}

}  // namespace enginesdk
