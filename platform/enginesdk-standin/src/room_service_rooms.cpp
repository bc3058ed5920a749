// Rooms and streams: logins, switching and leaving rooms, publishing and playing.

#include "room_service.h"

#include <string>

namespace enginesdk {
namespace {

bool TokenRefused(const std::string& token) { return token.rfind("refused", 0) == 0; }

std::string Token(const zego_room_config* config) { return config ? Text(config->token) : std::string(); }

}  // namespace

int32_t RoomService::LoginRoom(const char* room_id, const zego_user* user, const zego_room_config* config) {
    return Operation("loginRoom", [&] {
        const std::string room = Text(room_id), token = Token(config);
        const std::string id = user ? Text(user->user_id) : "", name = user ? Text(user->user_name) : "";
        Log("login_room " + room + " user=" + id + "/" + name +
            " max=" + std::to_string(config ? config->max_member_count : 0) +
            " notify=" + std::to_string(config && config->is_user_status_notify ? 1 : 0) + " token=" + token);
        if (room.empty()) return Finish(ZEGO_ERR_ROOM_ID_INVALID, "loginRoom", "room id is empty");
        if (TokenRefused(token)) {
            Finish(ZEGO_ERR_ROOM_TOKEN_INVALID, "loginRoom", "token refused");
            RoomLeft(room, ZEGO_ERR_ROOM_TOKEN_INVALID);
            return static_cast<int32_t>(ZEGO_ERR_ROOM_TOKEN_INVALID);
        }
        m_userId = id;
        m_userName = name;
        m_rooms.insert(room);
        Finish(0, "loginRoom", "");
        RoomEntered(room);
        return 0;
    });
}

int32_t RoomService::LoginMultiRoom(const char* room_id, const zego_room_config* config) {
    return Operation("loginMultiRoom", [&] {
        const std::string room = Text(room_id), token = Token(config);
        Log("login_multi_room " + room + " user=" + m_userId + "/" + m_userName + " token=" + token);
        if (room.empty()) return Finish(ZEGO_ERR_ROOM_ID_INVALID, "loginMultiRoom", "room id is empty");
        if (m_rooms.empty()) return Finish(ZEGO_ERR_ROOM_NOT_LOGGED_IN, "loginMultiRoom", "no main room");
        if (TokenRefused(token)) {
            Finish(ZEGO_ERR_ROOM_TOKEN_INVALID, "loginMultiRoom", "token refused");
            RoomLeft(room, ZEGO_ERR_ROOM_TOKEN_INVALID);
            return static_cast<int32_t>(ZEGO_ERR_ROOM_TOKEN_INVALID);
        }
        m_rooms.insert(room);
        Finish(0, "loginMultiRoom", "");
        RoomEntered(room);
        return 0;
    });
}

int32_t RoomService::SwitchRoom(const char* from_room_id, const char* to_room_id, const zego_room_config* config) {
    return Operation("switchRoom", [&] {
        const std::string from = Text(from_room_id), to = Text(to_room_id), token = Token(config);
        Log("switch_room " + from + " -> " + to + " user=" + m_userId + "/" + m_userName + " token=" + token);
        if (!m_rooms.count(from)) return Finish(ZEGO_ERR_ROOM_NOT_LOGGED_IN, "switchRoom", "not in the room");
        if (to.empty()) return Finish(ZEGO_ERR_ROOM_ID_INVALID, "switchRoom", "room id is empty");
        if (TokenRefused(token)) {
            Finish(ZEGO_ERR_ROOM_TOKEN_INVALID, "switchRoom", "token refused");
            RoomLeft(to, ZEGO_ERR_ROOM_TOKEN_INVALID);
            return static_cast<int32_t>(ZEGO_ERR_ROOM_TOKEN_INVALID);
        }
        m_rooms.erase(from);
        m_rooms.insert(to);
        Finish(0, "switchRoom", "");
        RoomLeft(from, 0);
        RoomEntered(to);
        return 0;
    });
}

int32_t RoomService::LogoutRoom(const char* room_id) {
    return Operation("logoutRoom", [&] {
        const std::string room = Text(room_id);
        Log("logout_room " + room);
        if (!m_rooms.count(room)) return Finish(ZEGO_ERR_ROOM_NOT_LOGGED_IN, "logoutRoom", "not in the room");
        m_rooms.erase(room);
        Finish(0, "logoutRoom", "");
        RoomLeft(room, 0);
        if (m_rooms.empty()) {  // leaving the last room ends every stream
            const bool wasActive = Active();
            for (const auto& [channel, stream] : m_publishing) StreamState(true, stream, {0});
            for (const auto& stream : m_playing) StreamState(false, stream, {0});
            m_publishing.clear();
            m_playing.clear();
            if (wasActive) EngineState(1);
        }
        return 0;
    });
}

int32_t RoomService::StartPublishing(const char* stream_id, int32_t channel) {
    return Operation("startPublishingStream", [&] {
        const std::string stream = Text(stream_id);
        Log("start_publishing " + stream + " channel=" + std::to_string(channel));
        if (!ValidChannel(channel))
            return Finish(ZEGO_ERR_PUBLISHER_INVALID_CHANNEL, "startPublishingStream", "invalid channel");
        if (m_rooms.empty()) return Finish(ZEGO_ERR_PUBLISHER_NOT_LOGGED_IN, "startPublishingStream", "not in a room");
        if (stream.empty())
            return Finish(ZEGO_ERR_PUBLISHER_STREAM_ID_INVALID, "startPublishingStream", "stream id is empty");
        const bool wasActive = Active();
        if (!wasActive) m_nextQuality = Clock::now() + std::chrono::milliseconds(m_qualityInterval);
        m_publishing[channel] = stream;
        Finish(0, "startPublishingStream", "");
        if (!wasActive) EngineState(0);
        StreamState(true, stream, {1, 2});
        Wake();
        return 0;
    });
}

int32_t RoomService::StopPublishing(int32_t channel) {
    return Operation("stopPublishingStream", [&] {
        Log("stop_publishing channel=" + std::to_string(channel));
        if (!ValidChannel(channel))
            return Finish(ZEGO_ERR_PUBLISHER_INVALID_CHANNEL, "stopPublishingStream", "invalid channel");
        Finish(0, "stopPublishingStream", "");
        auto it = m_publishing.find(channel);
        if (it != m_publishing.end()) {
            StreamState(true, it->second, {0});
            m_publishing.erase(it);
            if (!Active()) EngineState(1);
        }
        return 0;
    });
}

int32_t RoomService::MutePublishAudio(bool mute, int32_t channel) {
    return Operation("mutePublishStreamAudio", [&] {
        Log("mute_publish_audio " + std::to_string(mute ? 1 : 0) + " channel=" + std::to_string(channel));
        if (!ValidChannel(channel))
            return Finish(ZEGO_ERR_PUBLISHER_INVALID_CHANNEL, "mutePublishStreamAudio", "invalid channel");
        return Finish(0, "mutePublishStreamAudio", "");
    });
}

int32_t RoomService::StartPlaying(const char* stream_id, const void* canvas) {
    return Operation("startPlayingStream", [&] {
        const std::string stream = Text(stream_id);
        Log("start_playing " + stream + (canvas ? " view" : " no_view"));
        if (stream.empty())
            return Finish(ZEGO_ERR_PLAYER_STREAM_ID_INVALID, "startPlayingStream", "stream id is empty");
        if (m_rooms.empty()) return Finish(ZEGO_ERR_PLAYER_NOT_LOGGED_IN, "startPlayingStream", "not in a room");
        const bool wasActive = Active();
        if (!wasActive) m_nextQuality = Clock::now() + std::chrono::milliseconds(m_qualityInterval);
        m_playing.insert(stream);
        Finish(0, "startPlayingStream", "");
        if (!wasActive) EngineState(0);
        StreamState(false, stream, {1, 2});
        Wake();
        return 0;
    });
}

int32_t RoomService::StopPlaying(const char* stream_id) {
    return Operation("stopPlayingStream", [&] {
        const std::string stream = Text(stream_id);
        Log("stop_playing " + stream);
        Finish(0, "stopPlayingStream", "");
        if (m_playing.erase(stream)) {
            StreamState(false, stream, {0});
            if (!Active()) EngineState(1);
        }
        return 0;
    });
}

}  // namespace enginesdk
