#pragma once
// The payload trees of the events the bridge forwards, built exactly as the client reads
// them. Lists start as null and get one element per item, so an empty list stays null.

#include <string>
#include <unordered_map>
#include <vector>

#include <json/value.h>

#include "enginesdk/engine_types.h"

namespace rtcbridge::payload {

using ZEGO::EXPRESS::ZegoPlayStreamQuality;
using ZEGO::EXPRESS::ZegoPublishStreamQuality;
using ZEGO::EXPRESS::ZegoRoomExtraInfo;
using ZEGO::EXPRESS::ZegoStream;
using ZEGO::EXPRESS::ZegoUser;

Json::Value CallResult(int errorCode, const std::string& funcName, const std::string& info);
Json::Value EngineState(int state);
Json::Value RoomState(const std::string& roomID, int state, int errorCode, const std::string& extendedData);
Json::Value RoomExtraInfo(const std::string& roomID, const std::vector<ZegoRoomExtraInfo>& infos);
Json::Value RoomUsers(const std::string& roomID, int updateType, const std::vector<ZegoUser>& users);
Json::Value RoomStreams(const std::string& roomID, int updateType, const std::vector<ZegoStream>& streams,
                        const std::string& extendedData);
Json::Value RoomStreamExtraInfo(const std::string& roomID, const std::vector<ZegoStream>& streams);
Json::Value StreamState(const std::string& streamID, int state, int errorCode, const std::string& extendedData);
Json::Value PublisherQuality(const std::string& streamID, const ZegoPublishStreamQuality& q);
Json::Value PlayerQuality(const std::string& streamID, const ZegoPlayStreamQuality& q);
// Levels above 0 only; null when none is.
Json::Value RemoteSoundLevels(const std::unordered_map<std::string, float>& levels);
// The captured level's text (fixed notation, six decimals, a point whatever the process
// locale; no line feed), or empty when it is not sent.
std::string CapturedSoundLevel(float level, bool publishing);

}  // namespace rtcbridge::payload
