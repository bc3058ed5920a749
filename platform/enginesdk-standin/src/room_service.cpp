// The service's one instance, its thread (queued work, then the quality and level ticks)
// and how results and events are queued for it.

#include "room_service.h"

#include <windows.h>

#include <algorithm>
#include <thread>
#include <utility>

#include "wincore/module_ref.h"

#ifndef TORVIA_ENGINE_SIGN
#error "TORVIA_ENGINE_SIGN (the sign the stand-in accepts) comes from the build"
#endif

namespace enginesdk {
namespace {

constexpr const char* kFuncPrefix = "ZEGO::EXPRESS::ZegoExpressEngineBridge::";
constexpr float kCapturedCycle[] = {12.5f, 37.5f, 61.25f, 3.0f};
constexpr float kRemoteCycle[] = {25.0f, 0.0f, 50.5f, 75.25f};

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
    std::unique_lock<wincore::SrwLock> lock(m_mutex);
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

}  // namespace enginesdk
