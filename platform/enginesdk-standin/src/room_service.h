#pragma once
// The stand-in's engine: one per process, and a deterministic simulated room service run
// on the service thread. Every operation, task and timer runs under one lock, so a raise
// never overlaps uninit. Results and events are queued in order and raised on the service
// thread through the C tables the caller registered; engine work queued by an engine is
// dropped once that engine is destroyed.
//
// Simulated service (deterministic):
//  - every operation raises its API-call result ("ZEGO::EXPRESS::ZegoExpressEngineBridge::"
//    plus the operation's name; "createEngine" for creation); a non-zero code, or any code
//    while the advanced configuration holds enable_debug_error_always=true, also raises the
//    debug error (when an engine, or the refused engine's handler table, is there);
//  - a room holds one resident member "resident-<room>" publishing "<room>-resident":
//    a login raises room state 1 then 2, the online count, the resident's user and stream;
//    a token beginning with "refused" is refused (room state 0 with the error);
//  - publish and play raise states 1 then 2 (0 when stopped), the engine state 0 when the
//    first stream starts and 1 when the last one stops, and quality records of every
//    active stream each quality interval;
//  - the sound-level monitor (100..3000 ms) raises at its interval the captured level
//    (a fixed cycle while something is published and the microphone is on, else 0) and
//    the levels of the played streams (empty when nothing is played).
// The in-game toast of a test environment is not simulated.

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "enginesdk/engine_c.h"
#include "message_thread.h"
#include "wincore/srw_lock.h"

namespace enginesdk {

std::string Text(const char* s);
// The publish channels the engine has (0..3).
inline bool ValidChannel(int32_t channel) { return channel >= 0 && channel <= 3; }

class RoomService {
public:
    static RoomService& Get();

    // Life cycle and settings.
    int32_t CreateEngine(uint32_t appId, const char* appSign, bool isTestEnv, int32_t scenario,
                         const zego_event_callbacks* callbacks, void* context);
    int32_t DestroyEngine(zego_engine_destroyed_callback destroyed, void* context);
    int32_t SetEngineConfig(const zego_engine_config* config);
    int32_t SetLogConfig(const zego_log_config* config);
    void RegisterApiCalledResult(zego_api_called_result_callback callback, void* context);

    // Rooms.
    int32_t LoginRoom(const char* roomId, const zego_user* user, const zego_room_config* config);
    int32_t LoginMultiRoom(const char* roomId, const zego_room_config* config);
    int32_t SwitchRoom(const char* fromRoomId, const char* toRoomId, const zego_room_config* config);
    int32_t LogoutRoom(const char* roomId);

    // Streams.
    int32_t StartPublishing(const char* streamId, int32_t channel);
    int32_t StopPublishing(int32_t channel);
    int32_t MutePublishAudio(bool mute, int32_t channel);
    int32_t StartPlaying(const char* streamId, const void* canvas);
    int32_t StopPlaying(const char* streamId);

    // Audio path.
    int32_t SetAudioConfig(const zego_audio_config* config, int32_t channel);
    int32_t SetStereoMode(int32_t mode);
    // The four processing switches: op is the API name, logName the call-log name.
    int32_t EnableProcessing(const char* op, const char* logName, bool enable);
    int32_t StartSoundLevelMonitor(uint32_t milliseconds);
    int32_t StopSoundLevelMonitor();
    int32_t MuteMicrophone(bool mute);
    int32_t MuteSpeaker(bool mute);
    int32_t IsMicrophoneMuted(bool* muted);
    int32_t IsSpeakerMuted(bool* muted);

    // Devices.
    int32_t GetDefaultAudioDeviceId(int32_t deviceType, char* deviceId, uint32_t capacity);
    int32_t SetAudioDeviceVolume(int32_t deviceType, const char* deviceId, int32_t volume);
    int32_t GetAudioDeviceVolume(int32_t deviceType, const char* deviceId, int32_t* volume);

    // Test control.
    void SetExpectedSign(const char* sign);
    void SetQualityInterval(uint32_t milliseconds);
    void SetEngineConfigError(int32_t errorCode);
    uint32_t TakeCallLog(char* buffer, uint32_t capacity);
    // Queues a mark behind everything raised so far; the message thread sets it.
    void QueueFlush(std::shared_ptr<FlushMark> mark);
    void InjectApiCalledResult(int32_t errorCode, const std::string& funcName, const std::string& info);
    // Queues an engine event raised through the engine's table; -1 without an engine.
    int32_t InjectEvent(std::function<void(const zego_event_callbacks&)> raise);

private:
    using Clock = std::chrono::steady_clock;
    struct Task {
        bool engineWork;
        uint64_t generation;
        std::function<void()> fn;
    };

    RoomService();
    void Run();

    template <typename Body>
    int32_t Operation(const char* op, Body body);
    int32_t Finish(int32_t code, const char* op, const char* info);
    void Log(const std::string& line) { m_callLog += line + "\n"; }
    void Queue(bool engineWork, std::function<void()> fn);
    void Wake() { m_cv.notify_one(); }
    void Result(int32_t code, const std::string& op, const std::string& info);
    void Result(int32_t code, const std::string& op, const std::string& info, const zego_event_callbacks& table,
                bool withDebug);
    void Event(std::function<void(const zego_event_callbacks&)> raise);
    bool DebugAlways() const;
    bool Active() const { return !m_publishing.empty() || !m_playing.empty(); }
    void RoomEntered(const std::string& room);
    void RoomLeft(const std::string& room, int32_t code);
    void EngineState(int32_t state);
    void StreamState(bool publisher, const std::string& stream, std::vector<int32_t> states);
    void Quality();
    void Levels();

    wincore::SrwLock m_mutex;
    wincore::SrwCondition m_cv;
    std::deque<Task> m_tasks;

    // Configuration and registrations.
    std::string m_expectedSign;
    int32_t m_engineConfigError = 0;
    uint32_t m_qualityInterval = 3000;
    zego_api_called_result_callback m_apiCallback = nullptr;
    void* m_apiContext = nullptr;
    std::map<std::string, std::string> m_advanced;
    std::string m_callLog;

    // The engine.
    bool m_engine = false;
    uint64_t m_generation = 0;
    zego_event_callbacks m_callbacks{};
    void* m_context = nullptr;
    std::string m_userId, m_userName;
    std::set<std::string> m_rooms;
    std::map<int32_t, std::string> m_publishing;
    std::set<std::string> m_playing;
    bool m_micMuted = false, m_speakerMuted = false;
    int32_t m_volume[2] = {80, 80};
    uint32_t m_monitorInterval = 0;
    uint64_t m_qualityTick = 0, m_levelTick = 0;
    Clock::time_point m_nextQuality{}, m_nextLevel{};
};

// Runs an operation under the service lock; without an engine it raises the result
// ZEGO_ERR_ENGINE_NOT_CREATED and returns that code.
template <typename Body>
int32_t RoomService::Operation(const char* op, Body body) {
    std::lock_guard<wincore::SrwLock> g(m_mutex);
    if (!m_engine) {
        Log(std::string(op) + " refused: no engine");
        Result(ZEGO_ERR_ENGINE_NOT_CREATED, op, "engine not created");
        return ZEGO_ERR_ENGINE_NOT_CREATED;
    }
    return body();
}

}  // namespace enginesdk
