#include "event_payloads.h"

#include <charconv>
#include <cstdint>

namespace rtcbridge::payload {
namespace {

Json::Value Stream(const ZegoStream& s) {
    Json::Value v(Json::objectValue);
    v["extraInfo"] = s.extraInfo;
    v["streamID"] = s.streamID;
    v["userID"] = s.user.userID;
    v["userName"] = s.user.userName;
    return v;
}

Json::Value StreamList(const std::vector<ZegoStream>& streams) {
    Json::Value list;  // null until the first element
    for (const auto& s : streams) list.append(Stream(s));
    return list;
}

}  // namespace

Json::Value CallResult(int errorCode, const std::string& funcName, const std::string& info) {
    Json::Value v(Json::objectValue);
    v["errorCode"] = errorCode;
    v["funcName"] = funcName;
    v["info"] = info;
    return v;
}

Json::Value EngineState(int state) {
    Json::Value v(Json::objectValue);
    v["ZegoEngineState"] = state;
    return v;
}

Json::Value RoomState(const std::string& roomID, int state, int errorCode, const std::string& extendedData) {
    Json::Value v(Json::objectValue);
    v["ZegoEngineState"] = state;
    v["errorCode"] = errorCode;
    v["extendData"] = extendedData;
    v["roomID"] = roomID;
    return v;
}

Json::Value RoomExtraInfo(const std::string& roomID, const std::vector<ZegoRoomExtraInfo>& infos) {
    Json::Value list;
    for (const auto& info : infos) {
        Json::Value e(Json::objectValue);
        e["key"] = info.key;
        // The low 32 bits of the time, as a signed 32-bit number.
        e["updateTime"] = static_cast<int32_t>(static_cast<uint32_t>(info.updateTime));
        e["updateUser"] = info.updateUser.userID;
        e["value"] = info.value;
        list.append(e);
    }
    Json::Value v(Json::objectValue);
    v["ZegoRoomExtraInfo"] = list;
    v["roomID"] = roomID;
    return v;
}

Json::Value RoomUsers(const std::string& roomID, int updateType, const std::vector<ZegoUser>& users) {
    Json::Value list;
    for (const auto& u : users) {
        Json::Value e(Json::objectValue);
        e["userID"] = u.userID;
        e["userName"] = u.userName;
        list.append(e);
    }
    Json::Value v(Json::objectValue);
    v["roomID"] = roomID;
    v["updateType"] = updateType;
    v["userList"] = list;
    return v;
}

Json::Value RoomStreams(const std::string& roomID, int updateType, const std::vector<ZegoStream>& streams,
                        const std::string& extendedData) {
    Json::Value v(Json::objectValue);
    v["extendedData"] = extendedData;
    v["roomID"] = roomID;
    v["streamList"] = StreamList(streams);
    v["updateType"] = updateType;
    return v;
}

Json::Value RoomStreamExtraInfo(const std::string& roomID, const std::vector<ZegoStream>& streams) {
    Json::Value v(Json::objectValue);
    v["roomID"] = roomID;
    v["streamList"] = StreamList(streams);
    return v;
}

Json::Value StreamState(const std::string& streamID, int state, int errorCode, const std::string& extendedData) {
    Json::Value v(Json::objectValue);
    v["ZegoEngineState"] = state;
    v["errorCode"] = errorCode;
    v["extendData"] = extendedData;
    v["streamID"] = streamID;
    return v;
}

Json::Value PublisherQuality(const std::string& streamID, const ZegoPublishStreamQuality& q) {
    Json::Value v(Json::objectValue);
    v["audioSendBytes"] = q.audioSendBytes;
    v["level"] = static_cast<int>(q.level);
    v["packetLostRate"] = q.packetLostRate;
    v["rtt"] = q.rtt;
    v["streamID"] = streamID;
    v["totalSendBytes"] = q.totalSendBytes;
    return v;
}

Json::Value PlayerQuality(const std::string& streamID, const ZegoPlayStreamQuality& q) {
    Json::Value v(Json::objectValue);
    v["audioRecvBytes"] = q.audioRecvBytes;
    v["level"] = static_cast<int>(q.level);
    v["packetLostRate"] = q.packetLostRate;
    v["peerToPeerDelay"] = q.peerToPeerDelay;
    v["peerToPeerPacketLostRate"] = q.peerToPeerPacketLostRate;
    v["rtt"] = q.rtt;
    v["streamID"] = streamID;
    v["totalRecvBytes"] = q.totalRecvBytes;
    return v;
}

Json::Value RemoteSoundLevels(const std::unordered_map<std::string, float>& levels) {
    Json::Value list;
    for (const auto& [stream, level] : levels) {
        if (!(level > 0)) continue;
        Json::Value e(Json::objectValue);
        e["soundLevel"] = static_cast<double>(level);
        e["userId"] = stream;
        list.append(e);
    }
    return list;
}

std::string CapturedSoundLevel(float level, bool publishing) {
    if (!(level > 0) || !publishing) return {};  // zero, negative and NaN are never sent
    // Fixed notation, six decimals, always with a point: std::to_chars consults no locale,
    // where printf would write "12,500000" after the client chose a decimal-comma locale.
    char text[64];  // the largest float takes 39 integer digits
    const auto written =
        std::to_chars(text, text + sizeof text, static_cast<double>(level), std::chars_format::fixed, 6);
    return std::string(text, written.ptr);
}

}  // namespace rtcbridge::payload
