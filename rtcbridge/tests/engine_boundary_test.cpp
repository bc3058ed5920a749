// The C boundary of the engine interface: the functions ZegoExpressEngine.dll calls back
// into (the event table, the API-call result, the message receiver). Each copies what it
// is given and allocates; when that fails nothing may unwind into the DLL's frames. This
// program replaces operator new so a test can make every allocation fail, then calls
// every boundary function as the DLL would.

#include <cstdlib>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "enginesdk/engine.h"
#include "enginesdk/engine_test_control.h"

namespace {
thread_local bool t_failAllocations = false;
}  // namespace

// malloc and free pair up here; GCC cannot see that the replacement is the global one.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
    if (t_failAllocations) throw std::bad_alloc();
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace ZEGO::EXPRESS;

// Runs `call` with every allocation of this thread failing; true when nothing escaped.
bool Contained(const std::function<void()>& call) {
    t_failAllocations = true;
    bool contained = true;
    try {
        call();
    } catch (...) {
        contained = false;
    }
    t_failAllocations = false;
    return contained;
}

TEST(EngineBoundary, NoExceptionUnwindsIntoTheEngineDll) {
    const zego_event_callbacks& table = detail::EventBridge::Table();
    const std::string longText(200, 'x');  // longer than any short-string buffer: copying allocates
    const char* t = longText.c_str();
    const zego_user user{t, t};
    const zego_stream stream{user, t, t};
    const zego_room_extra_info info{t, t, user, 5};
    const zego_publish_stream_quality pq{1, 0.0, 0, 1.0, 1.0};
    const zego_play_stream_quality lq{1, 0.0, 0, 1, 0.0, 1.0, 1.0};
    const zego_sound_level_info level{t, 1.0f};

    // Each is called with the allocations failing first (must be contained), then
    // normally (must still work: the event is posted and, with no handler, dropped).
    struct Case {
        const char* what;
        std::function<void()> call;
    } cases[] = {
        {"debug_error", [&] { table.debug_error(1, t, t, nullptr); }},
        {"engine_state_update", [&] { table.engine_state_update(0, nullptr); }},
        {"room_state_update", [&] { table.room_state_update(t, 2, 0, t, nullptr); }},
        {"room_online_user_count_update", [&] { table.room_online_user_count_update(t, 2, nullptr); }},
        {"room_user_update", [&] { table.room_user_update(t, 0, &user, 1, nullptr); }},
        {"room_stream_update", [&] { table.room_stream_update(t, 0, &stream, 1, t, nullptr); }},
        {"room_stream_extra_info_update", [&] { table.room_stream_extra_info_update(t, &stream, 1, nullptr); }},
        {"room_extra_info_update", [&] { table.room_extra_info_update(t, &info, 1, nullptr); }},
        {"publisher_state_update", [&] { table.publisher_state_update(t, 2, 0, t, nullptr); }},
        {"publisher_quality_update", [&] { table.publisher_quality_update(t, &pq, nullptr); }},
        {"player_state_update", [&] { table.player_state_update(t, 2, 0, t, nullptr); }},
        {"player_quality_update", [&] { table.player_quality_update(t, &lq, nullptr); }},
        {"captured_sound_level_update", [&] { table.captured_sound_level_update(1.0f, nullptr); }},
        {"remote_sound_level_update", [&] { table.remote_sound_level_update(&level, 1, nullptr); }},
        {"api_called_result", [&] { detail::EventBridge::ApiCalledResult(0, t, t, nullptr); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(Contained(c.call));
        EXPECT_NO_THROW(c.call());
    }
    EXPECT_EQ(zego_test_flush(10000), 1);

    // The message receiver: a handler that throws ends with its own event.
    auto* throwing = new detail::Closure([] { throw std::runtime_error("handler failed"); });
    EXPECT_NO_THROW(detail::OnWindowsMessage(throwing));
}

}  // namespace
