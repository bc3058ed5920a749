#pragma once
// The bridge's implementations of the engine's handler interfaces. They keep no state:
// each handled event becomes one call of the client's callback, on the engine's message
// thread, with the event name, 0 and the payload text (valid until the callback returns).

#include "enginesdk/engine.h"

namespace rtcbridge {

using ZEGO::EXPRESS::IZegoApiCalledEventHandler;
using ZEGO::EXPRESS::IZegoEventHandler;
using ZEGO::EXPRESS::ZegoEngineState;
using ZEGO::EXPRESS::ZegoPlayerState;
using ZEGO::EXPRESS::ZegoPlayStreamQuality;
using ZEGO::EXPRESS::ZegoPublisherState;
using ZEGO::EXPRESS::ZegoPublishStreamQuality;
using ZEGO::EXPRESS::ZegoRoomExtraInfo;
using ZEGO::EXPRESS::ZegoRoomState;
using ZEGO::EXPRESS::ZegoStream;
using ZEGO::EXPRESS::ZegoUpdateType;
using ZEGO::EXPRESS::ZegoUser;

class MZegoApiCalledEventHandler : public IZegoApiCalledEventHandler {
public:
    void onApiCalledResult(int errorCode, const std::string& funcName, const std::string& info) override;
};

class MZegoEventHandler : public IZegoEventHandler {
public:
    void onDebugError(int errorCode, const std::string& funcName, const std::string& info) override;
    void onEngineStateUpdate(ZegoEngineState state) override;
    void onRoomStateUpdate(const std::string& roomID, ZegoRoomState state, int errorCode,
                           const std::string& extendedData) override;
    void onRoomUserUpdate(const std::string& roomID, ZegoUpdateType updateType,
                          const std::vector<ZegoUser>& userList) override;
    using IZegoEventHandler::onRoomStreamUpdate;  // the older form keeps its empty default
    void onRoomStreamUpdate(const std::string& roomID, ZegoUpdateType updateType,
                            const std::vector<ZegoStream>& streamList, const std::string& extendedData) override;
    void onRoomStreamExtraInfoUpdate(const std::string& roomID, const std::vector<ZegoStream>& streamList) override;
    void onRoomExtraInfoUpdate(const std::string& roomID,
                               const std::vector<ZegoRoomExtraInfo>& roomExtraInfoList) override;
    void onPublisherStateUpdate(const std::string& streamID, ZegoPublisherState state, int errorCode,
                                const std::string& extendedData) override;
    void onPublisherQualityUpdate(const std::string& streamID, const ZegoPublishStreamQuality& quality) override;
    void onPlayerStateUpdate(const std::string& streamID, ZegoPlayerState state, int errorCode,
                             const std::string& extendedData) override;
    void onPlayerQualityUpdate(const std::string& streamID, const ZegoPlayStreamQuality& quality) override;
    void onCapturedSoundLevelUpdate(float soundLevel) override;
    void onRemoteSoundLevelUpdate(const std::unordered_map<std::string, float>& soundLevels) override;
};

}  // namespace rtcbridge
