// The stand-in's test control (engine_test_control.h): settings only tests change, the
// call log, the flush, and injection of any event with chosen values. Guarded like every
// export: a failure inside gives -1 (or 0, or nothing), never an exception.

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "enginesdk/engine_test_control.h"
#include "message_thread.h"
#include "room_service.h"
#include "wincore/export_guard.h"

using enginesdk::FlushMark;
using enginesdk::MessageThread;
using enginesdk::RoomService;
using enginesdk::Text;

namespace {

template <typename Body>
int32_t Guarded(Body body) noexcept {
    return wincore::GuardedCall(int32_t{-1}, body);
}

}  // namespace

extern "C" {

void ZEGO_CALL zego_test_set_expected_sign(const char* sign) {
    wincore::GuardedCall([&] { RoomService::Get().SetExpectedSign(sign); });
}

void ZEGO_CALL zego_test_set_quality_interval(uint32_t milliseconds) {
    wincore::GuardedCall([&] { RoomService::Get().SetQualityInterval(milliseconds); });
}

void ZEGO_CALL zego_test_set_engine_config_error(int32_t error_code) {
    wincore::GuardedCall([&] { RoomService::Get().SetEngineConfigError(error_code); });
}

uint32_t ZEGO_CALL zego_test_message_thread_id(void) {
    return wincore::GuardedCall(uint32_t{0}, [] { return static_cast<uint32_t>(MessageThread::Get().ThreadId()); });
}

uint32_t ZEGO_CALL zego_test_queued_messages(void) {
    return wincore::GuardedCall(uint32_t{0}, [] { return static_cast<uint32_t>(MessageThread::Get().Queued()); });
}

int32_t ZEGO_CALL zego_test_flush(uint32_t timeout_ms) {
    return wincore::GuardedCall(int32_t{0}, [&] {
        auto mark = std::make_shared<FlushMark>();
        RoomService::Get().QueueFlush(mark);
        std::unique_lock<wincore::SrwLock> lock(mark->m);
        return mark->cv.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] { return mark->done; }) ? 1 : 0;
    });
}

uint32_t ZEGO_CALL zego_test_take_call_log(char* buffer, uint32_t capacity) {
    return wincore::GuardedCall(uint32_t{0}, [&] { return RoomService::Get().TakeCallLog(buffer, capacity); });
}

int32_t ZEGO_CALL zego_test_inject_api_called_result(int32_t error_code, const char* func_name, const char* info) {
    return Guarded([&] {
        RoomService::Get().InjectApiCalledResult(error_code, Text(func_name), Text(info));
        return 0;
    });
}

}  // extern "C"

namespace {
// Copies of injected lists: the texts live in the strings, the C structs point at them.
struct UserCopy {
    std::string id, name;
    zego_user c() const { return {id.c_str(), name.c_str()}; }
};
UserCopy CopyUser(const zego_user& u) { return {Text(u.user_id), Text(u.user_name)}; }
struct StreamCopy {
    UserCopy user;
    std::string id, extra;
};
std::vector<StreamCopy> CopyStreams(const zego_stream* streams, uint32_t count) {
    std::vector<StreamCopy> out;
    for (uint32_t i = 0; streams && i < count; ++i)
        out.push_back({CopyUser(streams[i].user), Text(streams[i].stream_id), Text(streams[i].extra_info)});
    return out;
}
std::vector<zego_stream> StreamView(const std::vector<StreamCopy>& copies) {
    std::vector<zego_stream> out;
    for (const auto& c : copies) out.push_back({c.user.c(), c.id.c_str(), c.extra.c_str()});
    return out;
}

// Queues the raise behind everything raised before; -1 without an engine.
int32_t Inject(std::function<void(const zego_event_callbacks&)> raise) {
    return RoomService::Get().InjectEvent(std::move(raise));
}
}  // namespace

extern "C" {

int32_t ZEGO_CALL zego_test_inject_debug_error(int32_t error_code, const char* func_name, const char* info) {
    return Guarded([&] {
        return Inject([error_code, f = Text(func_name), i = Text(info)](const zego_event_callbacks& c) {
            if (c.debug_error) c.debug_error(error_code, f.c_str(), i.c_str(), nullptr);
        });
    });
}

int32_t ZEGO_CALL zego_test_inject_engine_state(int32_t state) {
    return Guarded([&] {
        return Inject([state](const zego_event_callbacks& c) {
            if (c.engine_state_update) c.engine_state_update(state, nullptr);
        });
    });
}

int32_t ZEGO_CALL zego_test_inject_room_state(const char* room_id, int32_t state, int32_t error_code,
                                              const char* extended_data) {
    return Guarded([&] {
        return Inject([r = Text(room_id), state, error_code, d = Text(extended_data)](const zego_event_callbacks& c) {
            if (c.room_state_update) c.room_state_update(r.c_str(), state, error_code, d.c_str(), nullptr);
        });
    });
}

int32_t ZEGO_CALL zego_test_inject_room_online_user_count(const char* room_id, int32_t count) {
    return Guarded([&] {
        return Inject([r = Text(room_id), count](const zego_event_callbacks& c) {
            if (c.room_online_user_count_update) c.room_online_user_count_update(r.c_str(), count, nullptr);
        });
    });
}

int32_t ZEGO_CALL zego_test_inject_room_user_update(const char* room_id, int32_t update_type, const zego_user* users,
                                                    uint32_t count) {
    return Guarded([&] {
        std::vector<UserCopy> copies;
        for (uint32_t i = 0; users && i < count; ++i) copies.push_back(CopyUser(users[i]));
        return Inject([r = Text(room_id), update_type, copies](const zego_event_callbacks& c) {
            std::vector<zego_user> view;
            for (const auto& u : copies) view.push_back(u.c());
            if (c.room_user_update)
                c.room_user_update(r.c_str(), update_type, view.data(), static_cast<uint32_t>(view.size()), nullptr);
        });
    });
}

int32_t ZEGO_CALL zego_test_inject_room_stream_update(const char* room_id, int32_t update_type,
                                                      const zego_stream* streams, uint32_t count,
                                                      const char* extended_data) {
    return Guarded([&] {
        return Inject([r = Text(room_id), update_type, copies = CopyStreams(streams, count),
                       d = Text(extended_data)](const zego_event_callbacks& c) {
            const auto view = StreamView(copies);
            if (c.room_stream_update)
                c.room_stream_update(r.c_str(), update_type, view.data(), static_cast<uint32_t>(view.size()), d.c_str(),
                                     nullptr);
        });
    });
}

int32_t ZEGO_CALL zego_test_inject_room_stream_extra_info_update(const char* room_id, const zego_stream* streams,
                                                                 uint32_t count) {
    return Guarded([&] {
        return Inject([r = Text(room_id), copies = CopyStreams(streams, count)](const zego_event_callbacks& c) {
            const auto view = StreamView(copies);
            if (c.room_stream_extra_info_update)
                c.room_stream_extra_info_update(r.c_str(), view.data(), static_cast<uint32_t>(view.size()), nullptr);
        });
    });
}

int32_t ZEGO_CALL zego_test_inject_room_extra_info_update(const char* room_id, const zego_room_extra_info* infos,
                                                          uint32_t count) {
    return Guarded([&] {
        struct InfoCopy {
            std::string key, value;
            UserCopy user;
            uint64_t time;
        };
        std::vector<InfoCopy> copies;
        for (uint32_t i = 0; infos && i < count; ++i)
            copies.push_back(
                {Text(infos[i].key), Text(infos[i].value), CopyUser(infos[i].update_user), infos[i].update_time});
        return Inject([r = Text(room_id), copies](const zego_event_callbacks& c) {
            std::vector<zego_room_extra_info> view;
            for (const auto& i : copies) view.push_back({i.key.c_str(), i.value.c_str(), i.user.c(), i.time});
            if (c.room_extra_info_update)
                c.room_extra_info_update(r.c_str(), view.data(), static_cast<uint32_t>(view.size()), nullptr);
        });
    });
}

int32_t ZEGO_CALL zego_test_inject_publisher_state(const char* stream_id, int32_t state, int32_t error_code,
                                                   const char* extended_data) {
    return Guarded([&] {
        return Inject([s = Text(stream_id), state, error_code, d = Text(extended_data)](const zego_event_callbacks& c) {
            if (c.publisher_state_update) c.publisher_state_update(s.c_str(), state, error_code, d.c_str(), nullptr);
        });
    });
}

int32_t ZEGO_CALL zego_test_inject_publisher_quality(const char* stream_id,
                                                     const zego_publish_stream_quality* quality) {
    return Guarded([&] {
        if (!quality) return -1;
        return Inject([s = Text(stream_id), q = *quality](const zego_event_callbacks& c) {
            if (c.publisher_quality_update) c.publisher_quality_update(s.c_str(), &q, nullptr);
        });
    });
}

int32_t ZEGO_CALL zego_test_inject_player_state(const char* stream_id, int32_t state, int32_t error_code,
                                                const char* extended_data) {
    return Guarded([&] {
        return Inject([s = Text(stream_id), state, error_code, d = Text(extended_data)](const zego_event_callbacks& c) {
            if (c.player_state_update) c.player_state_update(s.c_str(), state, error_code, d.c_str(), nullptr);
        });
    });
}

int32_t ZEGO_CALL zego_test_inject_player_quality(const char* stream_id, const zego_play_stream_quality* quality) {
    return Guarded([&] {
        if (!quality) return -1;
        return Inject([s = Text(stream_id), q = *quality](const zego_event_callbacks& c) {
            if (c.player_quality_update) c.player_quality_update(s.c_str(), &q, nullptr);
        });
    });
}

int32_t ZEGO_CALL zego_test_inject_captured_sound_level(float sound_level) {
    return Guarded([&] {
        return Inject([sound_level](const zego_event_callbacks& c) {
            if (c.captured_sound_level_update) c.captured_sound_level_update(sound_level, nullptr);
        });
    });
}

int32_t ZEGO_CALL zego_test_inject_remote_sound_levels(const zego_sound_level_info* infos, uint32_t count) {
    return Guarded([&] {
        std::vector<std::pair<std::string, float>> copies;
        for (uint32_t i = 0; infos && i < count; ++i)
            copies.emplace_back(Text(infos[i].stream_id), infos[i].sound_level);
        return Inject([copies](const zego_event_callbacks& c) {
            std::vector<zego_sound_level_info> view;
            for (const auto& [id, level] : copies) view.push_back({id.c_str(), level});
            if (c.remote_sound_level_update)
                c.remote_sound_level_update(view.data(), static_cast<uint32_t>(view.size()), nullptr);
        });
    });
}

}  // extern "C"
