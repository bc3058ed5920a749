#include "event_handlers.h"

#include "event_payloads.h"
#include "event_state.h"
#include "payload_writer.h"

namespace rtcbridge {
namespace {

// Writes the payload and hands it to the client; the text lives until the call returns.
// The callback is read last, right before the call: once SetCallBack has replaced it, no
// event that is still being written reaches the one it replaced. Without a registered
// callback the event is dropped.
void forwardEvent(const char* name, const Json::Value& value) {
    if (!g_eventCallback.load()) return;
    const std::string text = WritePayload(value);
    if (const EventCallback callback = g_eventCallback.load()) callback(name, 0, text.c_str());
}

}  // namespace

void MZegoApiCalledEventHandler::onApiCalledResult(int errorCode, const std::string& funcName,
                                                   const std::string& info) {
    forwardEvent("onApiCalledResult", payload::CallResult(errorCode, funcName, info));
}

void MZegoEventHandler::onDebugError(int errorCode, const std::string& funcName, const std::string& info) {
    forwardEvent("onDebugError", payload::CallResult(errorCode, funcName, info));
}

void MZegoEventHandler::onEngineStateUpdate(ZegoEngineState state) {
    forwardEvent("onEngineStateUpdate", payload::EngineState(state));
}

void MZegoEventHandler::onRoomStateUpdate(const std::string& roomID, ZegoRoomState state, int errorCode,
                                          const std::string& extendedData) {
    forwardEvent("onRoomStateUpdate", payload::RoomState(roomID, state, errorCode, extendedData));
}

void MZegoEventHandler::onRoomUserUpdate(const std::string& roomID, ZegoUpdateType updateType,
                                         const std::vector<ZegoUser>& userList) {
    forwardEvent("onRoomUserUpdate", payload::RoomUsers(roomID, updateType, userList));
}

void MZegoEventHandler::onRoomStreamUpdate(const std::string& roomID, ZegoUpdateType updateType,
                                           const std::vector<ZegoStream>& streamList, const std::string& extendedData) {
    forwardEvent("onRoomStreamUpdate", payload::RoomStreams(roomID, updateType, streamList, extendedData));
}

void MZegoEventHandler::onRoomStreamExtraInfoUpdate(const std::string& roomID,
                                                    const std::vector<ZegoStream>& streamList) {
    forwardEvent("onRoomStreamExtraInfoUpdate", payload::RoomStreamExtraInfo(roomID, streamList));
}

// Sent under the room state's name; the client tells it apart by "ZegoRoomExtraInfo".
void MZegoEventHandler::onRoomExtraInfoUpdate(const std::string& roomID,
                                              const std::vector<ZegoRoomExtraInfo>& roomExtraInfoList) {
    forwardEvent("onRoomStateUpdate", payload::RoomExtraInfo(roomID, roomExtraInfoList));
}

void MZegoEventHandler::onPublisherStateUpdate(const std::string& streamID, ZegoPublisherState state, int errorCode,
                                               const std::string& extendedData) {
    forwardEvent("onPublisherStateUpdate", payload::StreamState(streamID, state, errorCode, extendedData));
}

void MZegoEventHandler::onPublisherQualityUpdate(const std::string& streamID, const ZegoPublishStreamQuality& quality) {
    forwardEvent("onPublisherQualityUpdate", payload::PublisherQuality(streamID, quality));
}

void MZegoEventHandler::onPlayerStateUpdate(const std::string& streamID, ZegoPlayerState state, int errorCode,
                                            const std::string& extendedData) {
    forwardEvent("onPlayerStateUpdate", payload::StreamState(streamID, state, errorCode, extendedData));
}

void MZegoEventHandler::onPlayerQualityUpdate(const std::string& streamID, const ZegoPlayStreamQuality& quality) {
    forwardEvent("onPlayerQualityUpdate", payload::PlayerQuality(streamID, quality));
}

void MZegoEventHandler::onCapturedSoundLevelUpdate(float soundLevel) {
    const std::string text = payload::CapturedSoundLevel(soundLevel, publishingFlag.load());
    if (text.empty()) return;
    const EventCallback callback = g_eventCallback.load();
    if (callback) callback("onCapturedSoundLevelUpdate", 0, text.c_str());
}

void MZegoEventHandler::onRemoteSoundLevelUpdate(const std::unordered_map<std::string, float>& soundLevels) {
    forwardEvent("onRemoteSoundLevelUpdate", payload::RemoteSoundLevels(soundLevels));
}

}  // namespace rtcbridge
