#pragma once
// The engine SDK's C++ interfaces: the engine (IZegoExpressEngine), its event handler
// (IZegoEventHandler) and the API-call result handler (IZegoApiCalledEventHandler).
// What implements them, and why it is header only: engine.h.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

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

}  // namespace ZEGO::EXPRESS
