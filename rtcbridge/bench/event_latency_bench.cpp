// Event latency: from the engine raising an event (the stand-in's service thread calling
// the C event callback the bridge handed it) to the client's callback entered, against the
// stand-in's own message-thread hop with no bridge: the same raise, posted straight to the
// message thread, where a receiver only takes the time. One event at a time (the next is
// raised once the last has arrived), so each figure is a latency, not a queue.
//
// The raise is seen without touching the stand-in: the bench points the bridge's import of
// zego_express_engine_init at a function of its own, which hands the engine a copy of the
// bridge's callback table whose room-state and player-quality entries take the time first,
// then call the bridge's (or, for the bare hop, post a message themselves). It also learns
// the receiver the bridge registers for the message thread, so the two can take turns in
// one process: rounds alternate, and each round registers the receiver it measures.
// Goals: median latency at most 1.2 of the bare hop's, 99th percentile at most 1.5.
//   rtcbridge_event_bench [events per round and kind, default 10000] [rounds, default 10]

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <windows.h>

#include "benchsupport/clock.h"
#include "benchsupport/stats.h"
#include "enginesdk/engine_test_control.h"
#include "rtcbridge_test_credentials.h"
#include "testsupport/import_patch.h"
#include "testsupport/library.h"
#include "wincore/unique_resource.h"

namespace {

using benchsupport::Ticks;

// What the engine raised and what arrived, for the one event in flight.
volatile std::int64_t g_raised = 0, g_arrived = 0;
HANDLE g_done = nullptr;  // set when it arrived
bool g_bare = false;      // this round measures the bare hop

zego_event_callbacks g_bridgeTable{};  // the bridge's own callbacks
zego_event_callbacks g_watchTable{};   // what the engine was handed instead
zego_recv_windows_message_callback g_bridgeReceiver = nullptr;
decltype(&zego_express_post_windows_message) g_post = nullptr;
decltype(&zego_register_recv_windows_message_callback) g_register = nullptr;
testsupport::ImportPatch* g_initPatch = nullptr;
int g_token = 0;  // the bare hop's message

void ZEGO_CALL BareReceiver(void*) {
    g_arrived = Ticks();
    ::SetEvent(g_done);
}

void __cdecl ClientCallback(const char*, int32_t, const char*) {
    g_arrived = Ticks();
    ::SetEvent(g_done);
}

void ZEGO_CALL RoomState(const char* room, int32_t state, int32_t code, const char* data, void* context) {
    g_raised = Ticks();
    if (g_bare)
        g_post(&g_token);
    else
        g_bridgeTable.room_state_update(room, state, code, data, context);
}

void ZEGO_CALL PlayerQuality(const char* stream, const zego_play_stream_quality* quality, void* context) {
    g_raised = Ticks();
    if (g_bare)
        g_post(&g_token);
    else
        g_bridgeTable.player_quality_update(stream, quality, context);
}

int32_t ZEGO_CALL InitWatched(uint32_t app_id, const char* sign, bool test_env, int32_t scenario,
                              const zego_event_callbacks* callbacks, void* context) {
    if (callbacks) {
        g_bridgeTable = g_watchTable = *callbacks;
        g_watchTable.room_state_update = &RoomState;
        g_watchTable.player_quality_update = &PlayerQuality;
    }
    return g_initPatch->original<decltype(&zego_express_engine_init)>()(app_id, sign, test_env, scenario,
                                                                        callbacks ? &g_watchTable : nullptr, context);
}

void ZEGO_CALL RegisterWatched(zego_recv_windows_message_callback receiver) {
    g_bridgeReceiver = receiver;
    g_register(receiver);
}

template <typename Fn>
Fn Engine(const char* name) {
    HMODULE sdk = ::GetModuleHandleW(L"ZegoExpressEngine.dll");
    auto* p = sdk ? ::GetProcAddress(sdk, name) : nullptr;
    if (!p) {
        std::fprintf(stderr, "the stand-in lacks %s\n", name);
        std::exit(1);
    }
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(p));
}

struct Kind {
    const char* event;
    std::function<void()> raise;
    std::vector<double> bridge_us, bare_us;
};

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const int events = argc > 1 ? std::max(100, _wtoi(argv[1])) : 10000;
    const int rounds = argc > 2 ? std::max(1, _wtoi(argv[2])) : 10;

    testsupport::Library lib(L"rtcbridge.dll");
    g_post = Engine<decltype(g_post)>("zego_express_post_windows_message");
    g_register = Engine<decltype(g_register)>("zego_register_recv_windows_message_callback");
    auto flush = Engine<decltype(&zego_test_flush)>("zego_test_flush");
    auto inject_room_state = Engine<decltype(&zego_test_inject_room_state)>("zego_test_inject_room_state");
    auto inject_player_quality = Engine<decltype(&zego_test_inject_player_quality)>("zego_test_inject_player_quality");

    // Static: the patched functions reach them through the globals for the whole run.
    static testsupport::ImportPatch init(lib.handle(), "ZegoExpressEngine.dll", "zego_express_engine_init",
                                         reinterpret_cast<const void*>(&InitWatched));
    static testsupport::ImportPatch receiver(lib.handle(), "ZegoExpressEngine.dll",
                                             "zego_register_recv_windows_message_callback",
                                             reinterpret_cast<const void*>(&RegisterWatched));
    g_initPatch = &init;
    if (!init.ok() || !receiver.ok()) return 1;

    const wincore::UniqueHandle done(::CreateEventW(nullptr, FALSE, FALSE, nullptr));
    g_done = done.get();
    using EventCallback = void(__cdecl*)(const char*, int32_t, const char*);
    EventCallback callback = &ClientCallback;
    lib.Get<void (*)(EventCallback*)>("SetCallBack")(&callback);
    if (lib.Get<int32_t (*)(uint32_t, const char*, int32_t)>("ZegoInit")(1234567, testcred::kValid, 1) != 1 ||
        flush(10000) != 1 || !g_bridgeReceiver || !g_bridgeTable.room_state_update) {
        std::fprintf(stderr, "the engine did not start through the watched table\n");
        return 1;
    }

    const zego_play_stream_quality quality{64, 0.0125, 1, 38, 0.0, 52.75, 48.25};
    std::vector<Kind> kinds;
    kinds.push_back({"onRoomStateUpdate", [&] { inject_room_state("room_8812", 2, 0, "{\"seq\":41}"); }, {}, {}});
    kinds.push_back(
        {"onPlayerQualityUpdate", [&] { inject_player_quality("room_8812_user_40297_main", &quality); }, {}, {}});

    std::printf(
        "rtcbridge event latency: engine raise to the client's callback entered, against the stand-in's own\n"
        "message-thread hop (%d rounds x %d events per kind and side, one event at a time)\n",
        rounds, events);
    for (int r = 0; r < rounds; ++r) {
        for (int side = 0; side < 2; ++side) {
            g_bare = (side == 0) == (r % 2 == 0);  // who goes first turns every round
            flush(10000);
            g_register(g_bare ? &BareReceiver : g_bridgeReceiver);
            for (Kind& kind : kinds) {
                auto& samples = g_bare ? kind.bare_us : kind.bridge_us;
                for (int i = 0; i < events; ++i) {
                    kind.raise();
                    if (::WaitForSingleObject(g_done, 10000) != WAIT_OBJECT_0) {
                        std::fprintf(stderr, "an event did not arrive\n");
                        return 1;
                    }
                    samples.push_back(benchsupport::TicksToMs(g_arrived - g_raised) * 1000.0);
                }
            }
        }
    }
    flush(10000);
    g_register(g_bridgeReceiver);
    lib.Get<int32_t (*)()>("ZegoUnInit")();

    for (const Kind& kind : kinds) {
        using benchsupport::Median;
        using benchsupport::Percentile;
        const double m = Median(kind.bridge_us), mb = Median(kind.bare_us);
        const double p = Percentile(kind.bridge_us, 99), pb = Percentile(kind.bare_us, 99);
        std::printf(
            "  %-22s median %7.1f us against %7.1f us = %.3f (goal <= 1.2); 99th percentile %7.1f us against "
            "%7.1f us = %.3f (goal <= 1.5); %zu events each\n",
            kind.event, m, mb, m / mb, p, pb, p / pb, kind.bridge_us.size());
        std::printf("result\tevent latency, %s, median\t%.1f us\t%.1f us\t%.3f\t<= 1.2\n", kind.event, m, mb, m / mb);
        std::printf("result\tevent latency, %s, 99th percentile\t%.1f us\t%.1f us\t%.3f\t<= 1.5\n", kind.event, p, pb,
                    p / pb);
    }
    return 0;
}
