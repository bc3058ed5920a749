#include "room_service.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <thread>
#include <utility>

#include "wincore/module_ref.h"

#ifndef TORVIA_ENGINE_SIGN
#error "TORVIA_ENGINE_SIGN (the sign the stand-in accepts) comes from the build"
#endif

namespace enginesdk {
namespace {

constexpr const char* kFuncPrefix = "ZEGO::EXPRESS::ZegoExpressEngineBridge::";
constexpr const char* kInputDevice = "torvia-default-microphone";
constexpr const char* kOutputDevice = "torvia-default-speaker";
constexpr float kCapturedCycle[] = {12.5f, 37.5f, 61.25f, 3.0f};
constexpr float kRemoteCycle[] = {25.0f, 0.0f, 50.5f, 75.25f};

bool ValidChannel(int32_t channel) { return channel >= 0 && channel <= 3; }
bool TokenRefused(const std::string& token) { return token.rfind("refused", 0) == 0; }

std::string Token(const zego_room_config* config) { return config ? Text(config->token) : std::string(); }

bool Terminated(const char (&field)[ZEGO_FIXED_FIELD_SIZE]) {
    return std::memchr(field, 0, sizeof field) != nullptr;
}

int32_t CheckDevice(int32_t device_type, const char* device_id) {
    if (device_type != 0 && device_type != 1) return ZEGO_ERR_DEVICE_INVALID_TYPE;
    if (Text(device_id) != (device_type == 0 ? kInputDevice : kOutputDevice)) return ZEGO_ERR_DEVICE_INVALID_ID;
    return 0;
}

}  // namespace

std::string Text(const char* s) { return s ? std::string(s) : std::string(); }

RoomService& RoomService::Get() {
    static RoomService* instance = new RoomService;  // never destroyed (thread outlives statics)
    return *instance;
}

RoomService::RoomService() : m_expectedSign(TORVIA_ENGINE_SIGN) {
    wincore::PinThisModule();  // its thread runs our code for the rest of the process
    MessageThread::Get();
    std::thread([this] { Run(); }).detach();
}

// ---- the service thread ----------------------------------------------------------

void RoomService::Run() {
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        if (!m_tasks.empty()) {
            Task t = std::move(m_tasks.front());
            m_tasks.pop_front();
            if (!t.engineWork || (m_engine && t.generation == m_generation)) {
                try {
                    t.fn();
                } catch (...) {
                    // A raise that failed (its copies could not be made) drops that one
                    // event; the service thread goes on.
                }
            }
            continue;
        }
        if (!m_engine) {
            m_cv.wait(lock);
            continue;
        }
        const auto now = Clock::now();
        if (Active() && now >= m_nextQuality) {
            Quality();
            m_nextQuality = now + std::chrono::milliseconds(m_qualityInterval);
            continue;
        }
        if (m_monitorInterval && now >= m_nextLevel) {
            Levels();
            m_nextLevel = now + std::chrono::milliseconds(m_monitorInterval);
            continue;
        }
        auto until = now + std::chrono::seconds(10);
        if (Active()) until = std::min(until, m_nextQuality);
        if (m_monitorInterval) until = std::min(until, m_nextLevel);
        m_cv.wait_until(lock, until);
    }
}

void RoomService::Quality() {
    const uint64_t t = ++m_qualityTick;
    for (const auto& [channel, stream] : m_publishing) {
        const zego_publish_stream_quality q{20 + static_cast<int32_t>(t % 5), 0.0, 0, 6000.0 * t, 6000.0 * t};
        if (m_callbacks.publisher_quality_update) m_callbacks.publisher_quality_update(stream.c_str(), &q, nullptr);
    }
    for (const auto& stream : m_playing) {
        const zego_play_stream_quality q{30 + static_cast<int32_t>(t % 5), 0.0, 1, 40, 0.0, 6000.0 * t, 6000.0 * t};
        if (m_callbacks.player_quality_update) m_callbacks.player_quality_update(stream.c_str(), &q, nullptr);
    }
}

void RoomService::Levels() {
    const uint64_t t = m_levelTick++;
    const float captured = (!m_publishing.empty() && !m_micMuted) ? kCapturedCycle[t % 4] : 0.0f;
    if (m_callbacks.captured_sound_level_update) m_callbacks.captured_sound_level_update(captured, nullptr);
    std::vector<zego_sound_level_info> infos;
    size_t i = 0;
    for (const auto& stream : m_playing) infos.push_back({stream.c_str(), kRemoteCycle[(t + i++) % 4]});
    if (m_callbacks.remote_sound_level_update)
        m_callbacks.remote_sound_level_update(infos.data(), static_cast<uint32_t>(infos.size()), nullptr);
}

// ---- results and events ----------------------------------------------------------

// Engine work is dropped once the engine that queued it is destroyed; other work
// (API-call results) always runs.
void RoomService::Queue(bool engineWork, std::function<void()> fn) {
    m_tasks.push_back({engineWork, m_generation, std::move(fn)});
    m_cv.notify_one();
}

// Raises the API-call result and, when due, the debug error through the engine's table.
void RoomService::Result(int32_t code, const std::string& op, const std::string& info) {
    Result(code, op, info, m_callbacks, m_engine);
}

void RoomService::Result(int32_t code, const std::string& op, const std::string& info,
                         const zego_event_callbacks& table, bool withDebug) {
    const std::string func = op == "createEngine" ? op : kFuncPrefix + op;
    const bool debug = withDebug && (code != 0 || DebugAlways());
    Queue(false, [this, code, func, info] {
        if (m_apiCallback) m_apiCallback(code, func.c_str(), info.c_str(), m_apiContext);
    });
    if (debug) {
        Queue(!m_engine ? false : true, [code, func, info, table] {
            if (table.debug_error) table.debug_error(code, func.c_str(), info.c_str(), nullptr);
        });
    }
}

int32_t RoomService::Finish(int32_t code, const char* op, const char* info) {
    Result(code, op, code == 0 ? "succeeded" : info);
    return code;
}

// Queues an engine event; it runs on the service thread with the table.
void RoomService::Event(std::function<void(const zego_event_callbacks&)> raise) {
    Queue(true, [this, raise = std::move(raise)] { raise(m_callbacks); });
}

bool RoomService::DebugAlways() const {
    auto it = m_advanced.find("enable_debug_error_always");
    return it != m_advanced.end() && it->second == "true";
}

void RoomService::RoomEntered(const std::string& room) {
    Event([room](const zego_event_callbacks& c) {
        if (c.room_state_update) c.room_state_update(room.c_str(), 1, 0, "{}", nullptr);
        if (c.room_state_update) c.room_state_update(room.c_str(), 2, 0, "{}", nullptr);
        if (c.room_online_user_count_update) c.room_online_user_count_update(room.c_str(), 2, nullptr);
        const std::string id = "resident-" + room, name = "Resident " + room, stream = room + "-resident";
        const zego_user user{id.c_str(), name.c_str()};
        if (c.room_user_update) c.room_user_update(room.c_str(), 0, &user, 1, nullptr);
        const zego_stream s{user, stream.c_str(), ""};
        if (c.room_stream_update) c.room_stream_update(room.c_str(), 0, &s, 1, "{}", nullptr);
    });
}

void RoomService::RoomLeft(const std::string& room, int32_t code) {
    Event([room, code](const zego_event_callbacks& c) {
        if (c.room_state_update) c.room_state_update(room.c_str(), 0, code, "{}", nullptr);
    });
}

void RoomService::EngineState(int32_t state) {
    Event([state](const zego_event_callbacks& c) {
        if (c.engine_state_update) c.engine_state_update(state, nullptr);
    });
}

void RoomService::StreamState(bool publisher, const std::string& stream, std::vector<int32_t> states) {
    Event([publisher, stream, states](const zego_event_callbacks& c) {
        for (int32_t s : states) {
            auto fn = publisher ? c.publisher_state_update : c.player_state_update;
            if (fn) fn(stream.c_str(), s, 0, "{}", nullptr);
        }
    });
}

// Runs an operation under the service lock; without an engine it raises the result
// ZEGO_ERR_ENGINE_NOT_CREATED and returns that code.
template <typename Body>
int32_t RoomService::Operation(const char* op, Body body) {
    std::lock_guard<std::mutex> g(m_mutex);
    if (!m_engine) {
        Log(std::string(op) + " refused: no engine");
        Result(ZEGO_ERR_ENGINE_NOT_CREATED, op, "engine not created");
        return ZEGO_ERR_ENGINE_NOT_CREATED;
    }
    return body();
}

// ---- life cycle and settings -----------------------------------------------------

int32_t RoomService::CreateEngine(uint32_t app_id, const char* app_sign, bool is_test_env, int32_t scenario,
                                  const zego_event_callbacks* callbacks, void* context) {
    std::lock_guard<std::mutex> g(m_mutex);
    const std::string sign = Text(app_sign);
    const zego_event_callbacks table = callbacks ? *callbacks : zego_event_callbacks{};
    char line[160];
    std::snprintf(line, sizeof line, "create_engine app=%u test=%d scenario=%d sign_length=%u", app_id,
                  is_test_env ? 1 : 0, scenario, static_cast<unsigned>(sign.size()));
    Log(line);
    if (m_engine) {
        Result(ZEGO_ERR_ENGINE_EXISTS, "createEngine", "an engine exists", table, false);
        return ZEGO_ERR_ENGINE_EXISTS;
    }
    if (sign.empty() || sign != m_expectedSign) {
        Result(ZEGO_ERR_ENGINE_SIGN_INVALID, "createEngine", "app sign is empty or wrong", table, true);
        return ZEGO_ERR_ENGINE_SIGN_INVALID;
    }
    m_engine = true;
    ++m_generation;
    m_callbacks = table;
    m_context = context;
    Result(0, "createEngine", "succeeded");
    return 0;
}

int32_t RoomService::DestroyEngine(zego_engine_destroyed_callback destroyed, void* context) {
    std::lock_guard<std::mutex> g(m_mutex);
    Log("destroy_engine");
    if (!m_engine) return ZEGO_ERR_ENGINE_NOT_CREATED;
    m_engine = false;
    ++m_generation;
    m_callbacks = zego_event_callbacks{};
    m_userId.clear();
    m_userName.clear();
    m_rooms.clear();
    m_publishing.clear();
    m_playing.clear();
    m_micMuted = m_speakerMuted = false;
    m_monitorInterval = 0;
    if (destroyed) Queue(false, [destroyed, context] { destroyed(context); });
    return 0;
}

int32_t RoomService::SetEngineConfig(const zego_engine_config* config) {
    std::lock_guard<std::mutex> g(m_mutex);
    if (!config || !Terminated(config->advanced_config) || (config->log_config && !Terminated(config->log_config->log_path))) {
        Log("set_engine_config refused");
        Result(ZEGO_ERR_CONFIG_TOO_LONG, "setEngineConfig", "configuration does not fit its field", {}, false);
        return ZEGO_ERR_CONFIG_TOO_LONG;
    }
    if (m_engineConfigError) {
        Log("set_engine_config failed");
        Result(m_engineConfigError, "setEngineConfig", "configuration not applied", m_callbacks, m_engine);
        return m_engineConfigError;
    }
    std::string line = std::string("set_engine_config advanced=") + config->advanced_config;
    if (config->log_config) {
        line += " log=" + std::string(config->log_config->log_path) + " size=" +
                std::to_string(config->log_config->log_size);
    }
    Log(line);
    // "key=value;" pairs; a pair without "=" is ignored.
    m_advanced.clear();
    const std::string text = config->advanced_config;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(';', start);
        if (end == std::string::npos) end = text.size();
        const std::string pair = text.substr(start, end - start);
        const size_t eq = pair.find('=');
        if (eq != std::string::npos) m_advanced[pair.substr(0, eq)] = pair.substr(eq + 1);
        start = end + 1;
    }
    Result(0, "setEngineConfig", "succeeded", m_callbacks, m_engine);
    return 0;
}

int32_t RoomService::SetLogConfig(const zego_log_config* config) {
    std::lock_guard<std::mutex> g(m_mutex);
    if (!config || !Terminated(config->log_path)) {
        Log("set_log_config refused");
        Result(ZEGO_ERR_CONFIG_TOO_LONG, "setLogConfig", "log path does not fit its field", {}, false);
        return ZEGO_ERR_CONFIG_TOO_LONG;
    }
    Log("set_log_config path=" + std::string(config->log_path) + " size=" + std::to_string(config->log_size));
    Result(0, "setLogConfig", "succeeded", m_callbacks, m_engine);
    return 0;
}

void RoomService::RegisterApiCalledResult(zego_api_called_result_callback callback, void* context) {
    std::lock_guard<std::mutex> g(m_mutex);
    m_apiCallback = callback;
    m_apiContext = context;
}

// ---- rooms, streams, audio and devices ---------------------------------------------

int32_t RoomService::LoginRoom(const char* room_id, const zego_user* user, const zego_room_config* config) {
    return Operation("loginRoom", [&] {
        const std::string room = Text(room_id), token = Token(config);
        const std::string id = user ? Text(user->user_id) : "", name = user ? Text(user->user_name) : "";
        Log("login_room " + room + " user=" + id + "/" + name + " max=" +
              std::to_string(config ? config->max_member_count : 0) + " notify=" +
              std::to_string(config && config->is_user_status_notify ? 1 : 0) + " token=" + token);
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
        if (m_rooms.empty())
            return Finish(ZEGO_ERR_PUBLISHER_NOT_LOGGED_IN, "startPublishingStream", "not in a room");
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

// ---- test control ----------------------------------------------------------------

void RoomService::SetExpectedSign(const char* sign) {
    std::lock_guard<std::mutex> g(m_mutex);
    m_expectedSign = sign ? sign : TORVIA_ENGINE_SIGN;
}

void RoomService::SetQualityInterval(uint32_t milliseconds) {
    std::lock_guard<std::mutex> g(m_mutex);
    m_qualityInterval = std::max<uint32_t>(milliseconds, 10);
    m_nextQuality = Clock::now() + std::chrono::milliseconds(m_qualityInterval);
    Wake();
}

void RoomService::SetEngineConfigError(int32_t errorCode) {
    std::lock_guard<std::mutex> g(m_mutex);
    m_engineConfigError = errorCode;
}

uint32_t RoomService::TakeCallLog(char* buffer, uint32_t capacity) {
    std::lock_guard<std::mutex> g(m_mutex);
    const uint32_t length = static_cast<uint32_t>(m_callLog.size());
    if (buffer && capacity) {
        const uint32_t n = std::min(length, capacity - 1);
        std::memcpy(buffer, m_callLog.data(), n);
        buffer[n] = 0;
        if (n == length) m_callLog.clear();
    }
    return length;
}

void RoomService::QueueFlush(std::shared_ptr<FlushMark> mark) {
    std::lock_guard<std::mutex> g(m_mutex);
    Queue(false, [mark] { MessageThread::Get().Post(nullptr, mark); });
}

void RoomService::InjectApiCalledResult(int32_t errorCode, const std::string& funcName, const std::string& info) {
    std::lock_guard<std::mutex> g(m_mutex);
    Queue(false, [this, errorCode, funcName, info] {
        if (m_apiCallback) m_apiCallback(errorCode, funcName.c_str(), info.c_str(), m_apiContext);
    });
}

int32_t RoomService::InjectEvent(std::function<void(const zego_event_callbacks&)> raise) {
    std::lock_guard<std::mutex> g(m_mutex);
    if (!m_engine) return -1;
    Event(std::move(raise));
    return 0;
}

}  // namespace enginesdk
