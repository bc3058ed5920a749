#pragma once
// Values the engine's C++ interface takes and its events carry. Enumerations have an
// int underlying type: numbers the client passes through (channels, device types,
// codec ids, stereo modes) keep their value even where no enumerator names it.

#include <cstdint>
#include <memory>
#include <string>
#include <map>
#include <unordered_map>

namespace ZEGO::EXPRESS {

enum ZegoScenario : int { ZEGO_SCENARIO_GENERAL = 0, ZEGO_SCENARIO_COMMUNICATION = 1, ZEGO_SCENARIO_LIVE = 2 };

enum ZegoEngineState : int { ZEGO_ENGINE_STATE_START = 0, ZEGO_ENGINE_STATE_STOP = 1 };

enum ZegoRoomState : int {
    ZEGO_ROOM_STATE_DISCONNECTED = 0,
    ZEGO_ROOM_STATE_CONNECTING = 1,
    ZEGO_ROOM_STATE_CONNECTED = 2
};

enum ZegoUpdateType : int { ZEGO_UPDATE_TYPE_ADD = 0, ZEGO_UPDATE_TYPE_DELETE = 1 };

enum ZegoPublisherState : int {
    ZEGO_PUBLISHER_STATE_NO_PUBLISH = 0,
    ZEGO_PUBLISHER_STATE_PUBLISH_REQUESTING = 1,
    ZEGO_PUBLISHER_STATE_PUBLISHING = 2
};

enum ZegoPlayerState : int {
    ZEGO_PLAYER_STATE_NO_PLAY = 0,
    ZEGO_PLAYER_STATE_PLAY_REQUESTING = 1,
    ZEGO_PLAYER_STATE_PLAYING = 2
};

enum ZegoStreamQualityLevel : int {
    ZEGO_STREAM_QUALITY_LEVEL_EXCELLENT = 0,
    ZEGO_STREAM_QUALITY_LEVEL_GOOD = 1,
    ZEGO_STREAM_QUALITY_LEVEL_MEDIUM = 2,
    ZEGO_STREAM_QUALITY_LEVEL_BAD = 3,
    ZEGO_STREAM_QUALITY_LEVEL_DIE = 4,
    ZEGO_STREAM_QUALITY_LEVEL_UNKNOWN = 5
};

enum ZegoPublishChannel : int {
    ZEGO_PUBLISH_CHANNEL_MAIN = 0,
    ZEGO_PUBLISH_CHANNEL_AUX = 1,
    ZEGO_PUBLISH_CHANNEL_THIRD = 2,
    ZEGO_PUBLISH_CHANNEL_FOURTH = 3
};

enum ZegoAudioCaptureStereoMode : int {
    ZEGO_AUDIO_CAPTURE_STEREO_MODE_NONE = 0,
    ZEGO_AUDIO_CAPTURE_STEREO_MODE_ALWAYS = 1,
    ZEGO_AUDIO_CAPTURE_STEREO_MODE_ADAPTIVE = 2
};

enum ZegoAudioDeviceType : int { ZEGO_AUDIO_DEVICE_TYPE_INPUT = 0, ZEGO_AUDIO_DEVICE_TYPE_OUTPUT = 1 };

enum ZegoAudioCodecID : int {
    ZEGO_AUDIO_CODEC_ID_DEFAULT = 0,
    ZEGO_AUDIO_CODEC_ID_NORMAL = 1,
    ZEGO_AUDIO_CODEC_ID_NORMAL2 = 2,
    ZEGO_AUDIO_CODEC_ID_NORMAL3 = 3,
    ZEGO_AUDIO_CODEC_ID_LOW = 4,
    ZEGO_AUDIO_CODEC_ID_LOW2 = 5,
    ZEGO_AUDIO_CODEC_ID_LOW3 = 6
};

struct ZegoUser {
    std::string userID;
    std::string userName;
};

struct ZegoStream {
    ZegoUser user;
    std::string streamID;
    std::string extraInfo;
};

struct ZegoRoomExtraInfo {
    std::string key;
    std::string value;
    ZegoUser updateUser;
    unsigned long long updateTime = 0;
};

struct ZegoRoomConfig {
    unsigned int maxMemberCount = 0;
    bool isUserStatusNotify = false;
    std::string token;
};

struct ZegoAudioConfig {
    int bitrate = 48;
    int channel = 1;
    ZegoAudioCodecID codecID = ZEGO_AUDIO_CODEC_ID_DEFAULT;
};

struct ZegoPublishStreamQuality {
    int rtt = 0;
    double packetLostRate = 0;
    ZegoStreamQualityLevel level = ZEGO_STREAM_QUALITY_LEVEL_UNKNOWN;
    double totalSendBytes = 0;
    double audioSendBytes = 0;
};

struct ZegoPlayStreamQuality {
    int rtt = 0;
    double packetLostRate = 0;
    ZegoStreamQualityLevel level = ZEGO_STREAM_QUALITY_LEVEL_UNKNOWN;
    int peerToPeerDelay = 0;
    double peerToPeerPacketLostRate = 0;
    double totalRecvBytes = 0;
    double audioRecvBytes = 0;
};

struct ZegoCanvas {
    void* view = nullptr;
};

struct ZegoEngineProfile {
    unsigned int appID = 0;
    std::string appSign;
    bool isTestEnv = false;
    ZegoScenario scenario = ZEGO_SCENARIO_GENERAL;
};

struct ZegoLogConfig {
    std::string logPath;
    unsigned long long logSize = 5 * 1024 * 1024;
};

struct ZegoEngineConfig {
    std::shared_ptr<ZegoLogConfig> logConfig;           // none: the log settings stay as they are
    std::map<std::string, std::string> advancedConfig;  // joined in key order
};

}  // namespace ZEGO::EXPRESS
