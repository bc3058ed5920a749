// ZegoExpressEngine.dll, our stand-in for the engine SDK: one engine per process, a
// deterministic simulated room service on the service thread, and the message thread
// that delivers what the SDK's C++ layer posts. See engine_c.h for the boundary rules.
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

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "enginesdk/engine_c.h"
#include "enginesdk/engine_test_control.h"

#ifndef TORVIA_ENGINE_SIGN
#error "TORVIA_ENGINE_SIGN (the sign the stand-in accepts) comes from the build"
#endif

namespace {

using Clock = std::chrono::steady_clock;
// Result() prepends this to the operation name, so loginRoom is reported as
// "ZEGO::EXPRESS::ZegoExpressEngineBridge::loginRoom". createEngine is the one name reported
// without it.
constexpr const char* kFuncPrefix = "ZEGO::EXPRESS::ZegoExpressEngineBridge::";
// These two names are the complete device list: getDefaultAudioDeviceID hands them out and
// CheckDevice accepts nothing else, so a change here reaches both sides.
constexpr const char* kInputDevice = "torvia-default-microphone";
constexpr const char* kOutputDevice = "torvia-default-speaker";
// Levels() indexes both tables with "% 4", so a table of another length needs that divisor changed
// with it.
constexpr float kCapturedCycle[] = {12.5f, 37.5f, 61.25f, 3.0f};
constexpr float kRemoteCycle[] = {25.0f, 0.0f, 50.5f, 75.25f};

// Keeps the DLL loaded for the rest of the process once its threads exist.
void PinModule() {
    // FROM_ADDRESS makes the second argument an address inside the wanted module, so the
    // function's own address finds this DLL whatever its file name. The service and message
    // threads are detached and never end; if the DLL were unloaded they would go on running in
    // unmapped code.
    HMODULE self = nullptr;
    ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                         reinterpret_cast<LPCWSTR>(&PinModule), &self);
}

// Turns a null pointer into an empty string, so the checks for an empty id, sign or device further
// down also cover null arguments.
std::string Text(const char* s) { return s ? std::string(s) : std::string(); }

// ---- message thread --------------------------------------------------------------

struct FlushMark {
    // Each mark has its own mutex and condition variable, so a waiting caller blocks neither the
    // service nor the message thread. It is held by shared_ptr because the caller may time out and
    // leave while the mark is still queued.
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
};

// A single thread takes entries from one queue in the order they were posted, so the receiver is
// never entered twice at once. A mark in the queue is reached only after every message posted
// before it has been handled.
class MessageThread {
public:
    static MessageThread& Get() {
        // The first call runs the constructor, which waits for the new thread to start. It must
        // not happen inside DllMain, where the loader lock keeps a new thread from starting and
        // the wait would never end.
        static MessageThread* instance = new MessageThread;  // never destroyed (thread outlives statics)
        return *instance;
    }

    void SetReceiver(zego_recv_windows_message_callback cb) {
        // The receiver is read again for each message, so a change applies to messages that are
        // already queued. It does not wait for a delivery in progress: the old receiver may still
        // be running when this returns.
        std::lock_guard<std::mutex> g(m_mutex);
        m_receiver = cb;
    }

    // Callable from any thread, the receiver included, since Run() drops the lock during delivery.
    // An entry with a mark is a flush request and its message pointer is not used.
    void Post(void* message, std::shared_ptr<FlushMark> mark = nullptr) {
        {
            std::lock_guard<std::mutex> g(m_mutex);
            m_queue.push_back({message, std::move(mark)});
        }
        m_cv.notify_one();
    }

    // Read without the lock because the constructor returns only after the id is set, and it does
    // not change afterwards.
    DWORD ThreadId() const { return m_threadId; }

    size_t Queued() {
        // Run() removes an entry before delivering it, so the message being handled is not
        // counted, while waiting flush marks are.
        std::lock_guard<std::mutex> g(m_mutex);
        return m_queue.size();
    }

private:
    struct Entry {
        void* message;
        std::shared_ptr<FlushMark> mark;
    };

    MessageThread() {
        PinModule();
        // Started in the constructor body, when all members, including those declared below, are
        // already initialised. The thread uses "this" and not Get(), which is still blocked on
        // this very construction.
        std::thread([this] { Run(); }).detach();
        std::unique_lock<std::mutex> lock(m_mutex);
        // Waits until Run() has published its id, so no caller of Get() can see 0 as the thread
        // id.
        m_cv.wait(lock, [this] { return m_threadId != 0; });
    }

    void Run() {
        std::unique_lock<std::mutex> lock(m_mutex);
        // Set under the mutex and before the notification, so the constructor's wait cannot miss
        // it.
        m_threadId = ::GetCurrentThreadId();
        m_cv.notify_all();
        for (;;) {
            m_cv.wait(lock, [this] { return !m_queue.empty(); });
            // The entry is moved out and the receiver copied while the lock is held, because both
            // may change as soon as it is released.
            Entry e = std::move(m_queue.front());
            m_queue.pop_front();
            zego_recv_windows_message_callback receiver = m_receiver;
            // Delivery runs unlocked, so the receiver can post further messages or change the
            // receiver without deadlocking on m_mutex.
            lock.unlock();
            if (e.mark) {
                // "done" is set under the mark's own mutex. Otherwise the waiter could test it,
                // find false and go to sleep just after the notification had passed.
                std::lock_guard<std::mutex> g(e.mark->m);
                e.mark->done = true;
                e.mark->cv.notify_all();
            } else if (receiver) {
                receiver(e.message);
            }
            lock.lock();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::deque<Entry> m_queue;
    zego_recv_windows_message_callback m_receiver = nullptr;
    DWORD m_threadId = 0;
};

// ---- the engine service ----------------------------------------------------------

class Service {
public:
    static Service& Get() {
        // The first call also starts the service thread, and through the constructor the message
        // thread, so it falls under the same DllMain rule as MessageThread::Get().
        static Service* instance = new Service;  // never destroyed (thread outlives statics)
        return *instance;
    }

    // Everything below runs with m_mutex held: the callers' operations and, on the
    // service thread, every task and timer. A raise therefore never overlaps uninit.
    std::mutex m_mutex;

    // Configuration and registrations.
    std::string m_expectedSign = TORVIA_ENGINE_SIGN;
    // When non-zero, zego_express_set_engine_config fails with this code, provided the
    // configuration passed its length check. It stays in force until it is set back to 0.
    int32_t m_engineConfigError = 0;
    uint32_t m_qualityInterval = 3000;
    // Belongs to the process and not to the engine: it can be registered before an engine exists
    // and survives its destruction, so creation failures and results after uninit can be reported.
    zego_api_called_result_callback m_apiCallback = nullptr;
    void* m_apiContext = nullptr;
    // Replaced as a whole by each successful setEngineConfig and kept when the engine is
    // destroyed, so options given before creation apply to the engine created later.
    std::map<std::string, std::string> m_advanced;
    std::string m_callLog;

    // The engine.
    bool m_engine = false;
    // Raised by init and by uninit, and stamped on every queued task. For example, the first
    // engine runs as 1, its destruction makes it 2 and the next engine runs as 3, so a leftover
    // event stamped 1 cannot reach the new engine's callbacks.
    uint64_t m_generation = 0;
    // A copy of the caller's table. Each entry may be null, so every use tests the pointer first.
    zego_event_callbacks m_callbacks{};
    void* m_context = nullptr;
    std::string m_userId, m_userName;
    // All rooms joined, with no mark on the main one. The empty name is never inserted, so a
    // lookup with an empty or null id always fails.
    std::set<std::string> m_rooms;
    // Maps channel to stream id, so a channel publishes one stream at a time.
    std::map<int32_t, std::string> m_publishing;
    std::set<std::string> m_playing;
    bool m_micMuted = false, m_speakerMuted = false;
    // Indexed by device type, 0 for input and 1 for output. The values are not reset with the
    // engine, so a new engine starts with the volumes last set.
    int32_t m_volume[2] = {80, 80};
    // 0 means the monitor is off, which is why 0 can never be a valid interval.
    uint32_t m_monitorInterval = 0;
    // Neither counter is reset with the engine, so the cycles and growing totals continue in the
    // next one.
    uint64_t m_qualityTick = 0, m_levelTick = 0;
    // Deadlines of the two timers. They mean something only while a stream is active or the
    // monitor is on, and whoever starts either must set its deadline first.
    Clock::time_point m_nextQuality{}, m_nextLevel{};

    void Log(const std::string& line) { m_callLog += line + "\n"; }

    // Queues work for the service thread. Engine work is dropped once the engine that
    // queued it is destroyed; other work (API-call results) always runs.
    void Queue(bool engineWork, std::function<void()> fn) {
        // The task takes the generation current at this moment, so anything that changes the
        // engine must do so before it queues events for the new state.
        m_tasks.push_back({engineWork, m_generation, std::move(fn)});
        m_cv.notify_one();
    }

    // Makes the service thread recompute its sleep. Needed when a deadline moves closer, since the
    // thread may be sleeping towards a later one.
    void Wake() { m_cv.notify_one(); }

    // Raises the API-call result and, when due, the debug error through the engine's table.
    void Result(int32_t code, const std::string& op, const std::string& info) {
        // The usual form: debug errors go to the running engine, and there are none when no engine
        // exists.
        Result(code, op, info, m_callbacks, m_engine);
    }
    void Result(int32_t code, const std::string& op, const std::string& info, const zego_event_callbacks& table,
                bool withDebug) {
        const std::string func = op == "createEngine" ? op : kFuncPrefix + op;
        // Decided when the operation runs and not when the task is delivered, so a configuration
        // change affects only later results and its own.
        const bool debug = withDebug && (code != 0 || DebugAlways());
        Queue(false, [this, code, func, info] {
            // The callback is looked up at delivery, so one registered between the operation and
            // its delivery still receives the result. The strings are captured by value because
            // the operation has returned by then; their pointers are valid only during the call.
            if (m_apiCallback) m_apiCallback(code, func.c_str(), info.c_str(), m_apiContext);
        });
        if (debug) {
            // Without an engine this can only be a refused creation. Its debug error has to be
            // queued as non-engine work, because Run() would drop it otherwise, and it uses the
            // captured table, because the refused engine's handlers never reach m_callbacks.
            Queue(!m_engine ? false : true, [code, func, info, table] {
                if (table.debug_error) table.debug_error(code, func.c_str(), info.c_str(), nullptr);
            });
        }
    }

    // Queues an engine event; the call runs on the service thread with the table.
    template <typename Fn>
    void Event(Fn fn) {
        // The lambda must own its data, since it runs after the caller has returned. Reading
        // m_callbacks only at delivery is right because Run() has by then checked that the same
        // engine still exists.
        Queue(true, [this, fn] { fn(m_callbacks); });
    }

    bool DebugAlways() const {
        auto it = m_advanced.find("enable_debug_error_always");
        // Only the exact text "true" counts; "True" or "1" leaves the option off.
        return it != m_advanced.end() && it->second == "true";
    }

    void RoomEntered(const std::string& room) {
        Event([room](const zego_event_callbacks& c) {
            // The whole sequence is one task, so no other event can come between the two states,
            // the count and the lists. The count is 2: the user who logged in and the resident.
            if (c.room_state_update) c.room_state_update(room.c_str(), 1, 0, "{}", nullptr);
            if (c.room_state_update) c.room_state_update(room.c_str(), 2, 0, "{}", nullptr);
            if (c.room_online_user_count_update) c.room_online_user_count_update(room.c_str(), 2, nullptr);
            // These strings must outlive the structs below, which hold only pointers into them;
            // receivers that want to keep the texts have to copy them.
            const std::string id = "resident-" + room, name = "Resident " + room, stream = room + "-resident";
            const zego_user user{id.c_str(), name.c_str()};
            if (c.room_user_update) c.room_user_update(room.c_str(), 0, &user, 1, nullptr);
            const zego_stream s{user, stream.c_str(), ""};
            if (c.room_stream_update) c.room_stream_update(room.c_str(), 0, &s, 1, "{}", nullptr);
        });
    }

    void RoomLeft(const std::string& room, int32_t code) {
        // Serves both a normal departure with code 0 and a refused login with its error, since
        // both end in room state 0.
        Event([room, code](const zego_event_callbacks& c) {
            if (c.room_state_update) c.room_state_update(room.c_str(), 0, code, "{}", nullptr);
        });
    }

    // Compare this before and after changing the two lists to find the first start and the last
    // stop. It also decides whether the quality timer runs.
    bool Active() const { return !m_publishing.empty() || !m_playing.empty(); }

    void EngineState(int32_t state) {
        Event([state](const zego_event_callbacks& c) {
            if (c.engine_state_update) c.engine_state_update(state, nullptr);
        });
    }

    void StreamState(bool publisher, const std::string& stream, std::vector<int32_t> states) {
        // All states of one change go out in a single task and in the order given, so {1, 2}
        // cannot be split by another event.
        Event([publisher, stream, states](const zego_event_callbacks& c) {
            for (int32_t s : states) {
                auto fn = publisher ? c.publisher_state_update : c.player_state_update;
                if (fn) fn(stream.c_str(), s, 0, "{}", nullptr);
            }
        });
    }

    void Flush(std::shared_ptr<FlushMark> mark) {
        // Passes through both queues: the task runs after all service work queued earlier, and
        // only then puts the mark behind the messages that work has posted. Posting the mark
        // straight to the message thread could overtake callbacks still waiting here.
        Queue(false, [mark] { MessageThread::Get().Post(nullptr, mark); });
    }

private:
    struct Task {
        bool engineWork;
        uint64_t generation;
        std::function<void()> fn;
    };

    Service() {
        PinModule();
        // Creates the message thread before any task can run that might post to it.
        MessageThread::Get();
        std::thread([this] { Run(); }).detach();
    }

    // The lock is released only while waiting. Each pass does one thing and starts over, so queued
    // tasks go before timers and both timers are checked against a fresh clock.
    void Run() {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            if (!m_tasks.empty()) {
                Task t = std::move(m_tasks.front());
                m_tasks.pop_front();
                // Engine work needs a live engine of the same generation; testing m_engine alone
                // would let events of a destroyed engine through once a new one was created. Stale
                // tasks are removed without being run.
                if (!t.engineWork || (m_engine && t.generation == m_generation)) t.fn();
                continue;
            }
            // Without an engine neither timer applies, so the thread sleeps until something is
            // queued.
            if (!m_engine) {
                m_cv.wait(lock);
                continue;
            }
            const auto now = Clock::now();
            if (Active() && now >= m_nextQuality) {
                Quality();
                // The next deadline counts from now and not from the missed one, so a late wake-up
                // shifts the rhythm instead of causing a burst of catch-up records.
                m_nextQuality = now + std::chrono::milliseconds(m_qualityInterval);
                continue;
            }
            if (m_monitorInterval && now >= m_nextLevel) {
                Levels();
                m_nextLevel = now + std::chrono::milliseconds(m_monitorInterval);
                continue;
            }
            // With no timer active the thread still wakes after ten seconds and finds nothing to
            // do; an active timer can only shorten the wait.
            auto until = now + std::chrono::seconds(10);
            if (Active()) until = std::min(until, m_nextQuality);
            if (m_monitorInterval) until = std::min(until, m_nextLevel);
            m_cv.wait_until(lock, until);
        }
    }

    void Quality() {
        // Counts from 1, and all streams in one round share the tick. At tick 7 a published stream
        // reports 20 + 7 % 5 = 22 in its first field and 6000 * 7 = 42000 in its last two; a
        // played stream starts with 32.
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

    void Levels() {
        // Counts from 0, so the first captured level is 12.5. The tick also advances while the
        // level is forced to 0, so after unmuting the cycle continues at a later position.
        const uint64_t t = m_levelTick++;
        const float captured = (!m_publishing.empty() && !m_micMuted) ? kCapturedCycle[t % 4] : 0.0f;
        if (m_callbacks.captured_sound_level_update) m_callbacks.captured_sound_level_update(captured, nullptr);
        std::vector<zego_sound_level_info> infos;
        size_t i = 0;
        // Each stream is shifted by its place in the sorted set. With streams a and b at tick 3, a
        // gets entry 3, which is 75.25, and b gets 4 % 4 = 0, which is 25.0. The pointers into
        // m_playing hold because the lock keeps the set unchanged during the callback.
        for (const auto& stream : m_playing) infos.push_back({stream.c_str(), kRemoteCycle[(t + i++) % 4]});
        if (m_callbacks.remote_sound_level_update)
            m_callbacks.remote_sound_level_update(infos.data(), static_cast<uint32_t>(infos.size()), nullptr);
    }

    std::condition_variable m_cv;
    // Drained strictly from the front, which gives callbacks the same order as the operations that
    // caused them.
    std::deque<Task> m_tasks;
};

// Runs an operation under the service lock; without an engine it raises the result
// ZEGO_ERR_ENGINE_NOT_CREATED and returns that code.
template <typename Body>
int32_t Operation(const char* op, Body body) {
    auto& s = Service::Get();
    // Held for the whole body, so state change and queued events form one step. The body must use
    // the Service it is given and never call another exported operation, which would lock the
    // mutex again.
    std::lock_guard<std::mutex> g(s.m_mutex);
    if (!s.m_engine) {
        s.Log(std::string(op) + " refused: no engine");
        s.Result(ZEGO_ERR_ENGINE_NOT_CREATED, op, "engine not created");
        return ZEGO_ERR_ENGINE_NOT_CREATED;
    }
    return body(s);
}

bool ValidChannel(int32_t channel) { return channel >= 0 && channel <= 3; }
// Matches only at position 0: "refused-7" is refused while "not-refused" is accepted.
bool TokenRefused(const std::string& token) { return token.rfind("refused", 0) == 0; }

std::string Token(const zego_room_config* config) { return config ? Text(config->token) : std::string(); }

// Taking the array by reference keeps its full size for sizeof, which a pointer would lose. The
// search must succeed before the field is treated as a C string, or reading would run past its
// end.
bool Terminated(const char (&field)[ZEGO_FIXED_FIELD_SIZE]) {
    return std::memchr(field, 0, sizeof field) != nullptr;
}

int32_t Finish(Service& s, int32_t code, const char* op, const char* info) {
    // The info text is used only for failures, so successful callers pass an empty one.
    s.Result(code, op, code == 0 ? "succeeded" : info);
    return code;
}

}  // namespace

extern "C" {

int32_t ZEGO_CALL zego_express_engine_init(uint32_t app_id, const char* app_sign, bool is_test_env, int32_t scenario,
                                           const zego_event_callbacks* callbacks, void* context) {
    auto& s = Service::Get();
    std::lock_guard<std::mutex> g(s.m_mutex);
    const std::string sign = Text(app_sign);
    // Copied at once, so the caller's table need not outlive the call. A null pointer gives a
    // table of null handlers, and the engine then runs without raising events.
    const zego_event_callbacks table = callbacks ? *callbacks : zego_event_callbacks{};
    char line[160];
    // Records only the length of the sign. The call is logged before any check, so refused
    // creations show up in the call log too.
    std::snprintf(line, sizeof line, "create_engine app=%u test=%d scenario=%d sign_length=%u", app_id,
                  is_test_env ? 1 : 0, scenario, static_cast<unsigned>(sign.size()));
    s.Log(line);
    if (s.m_engine) {
        // The running engine is left untouched, and "false" suppresses the debug error, so only
        // the API-call result reports the second creation.
        s.Result(ZEGO_ERR_ENGINE_EXISTS, "createEngine", "an engine exists", table, false);
        return ZEGO_ERR_ENGINE_EXISTS;
    }
    if (sign.empty() || sign != s.m_expectedSign) {
        // No engine exists yet, so the caller's own table is passed along for the debug error.
        s.Result(ZEGO_ERR_ENGINE_SIGN_INVALID, "createEngine", "app sign is empty or wrong", table, true);
        return ZEGO_ERR_ENGINE_SIGN_INVALID;
    }
    // The flag, generation and callbacks must be in place before Result(), which reads all three
    // for the debug error; raised earlier, an enabled debug error for the creation would not be
    // delivered.
    s.m_engine = true;
    ++s.m_generation;
    s.m_callbacks = table;
    s.m_context = context;
    s.Result(0, "createEngine", "succeeded");
    return 0;
}

int32_t ZEGO_CALL zego_express_engine_uninit_async(zego_engine_destroyed_callback destroyed, void* context) {
    auto& s = Service::Get();
    std::lock_guard<std::mutex> g(s.m_mutex);
    s.Log("destroy_engine");
    if (!s.m_engine) return ZEGO_ERR_ENGINE_NOT_CREATED;
    // Clearing the flag and raising the generation drops every engine event still queued. As
    // callbacks run under this lock, none is in progress now, and the destroyed engine's handlers
    // are not called again after this returns.
    s.m_engine = false;
    ++s.m_generation;
    s.m_callbacks = zego_event_callbacks{};
    s.m_userId.clear();
    s.m_userName.clear();
    s.m_rooms.clear();
    s.m_publishing.clear();
    s.m_playing.clear();
    s.m_micMuted = s.m_speakerMuted = false;
    s.m_monitorInterval = 0;
    // Queued as non-engine work so that it survives the destruction, and behind API-call results
    // that are already waiting. A later init may run before it is delivered.
    if (destroyed) s.Queue(false, [destroyed, context] { destroyed(context); });
    return 0;
}

int32_t ZEGO_CALL zego_express_set_engine_config(const zego_engine_config* config) {
    auto& s = Service::Get();
    std::lock_guard<std::mutex> g(s.m_mutex);
    // Checked before anything is logged or stored, since the code below reads these fields up to
    // their terminator. A refusal keeps the previous options and raises no debug error.
    if (!config || !Terminated(config->advanced_config) || (config->log_config && !Terminated(config->log_config->log_path))) {
        s.Log("set_engine_config refused");
        s.Result(ZEGO_ERR_CONFIG_TOO_LONG, "setEngineConfig", "configuration does not fit its field", {}, false);
        return ZEGO_ERR_CONFIG_TOO_LONG;
    }
    if (s.m_engineConfigError) {
        s.Log("set_engine_config failed");
        s.Result(s.m_engineConfigError, "setEngineConfig", "configuration not applied", s.m_callbacks, s.m_engine);
        return s.m_engineConfigError;
    }
    std::string line = std::string("set_engine_config advanced=") + config->advanced_config;
    if (config->log_config) {
        line += " log=" + std::string(config->log_config->log_path) + " size=" +
                std::to_string(config->log_config->log_size);
    }
    s.Log(line);
    // "key=value;" pairs; a pair without "=" is ignored.
    s.m_advanced.clear();
    const std::string text = config->advanced_config;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(';', start);
        if (end == std::string::npos) end = text.size();
        const std::string pair = text.substr(start, end - start);
        const size_t eq = pair.find('=');
        // Splits at the first "=" only, and a repeated key keeps its last value. For example
        // "a=1;b;c=2=3" stores a as "1" and c as "2=3" and skips b.
        if (eq != std::string::npos) s.m_advanced[pair.substr(0, eq)] = pair.substr(eq + 1);
        // Steps past the separator. After the last pair this is beyond the end of the text, which
        // stops the loop, and a trailing ";" adds no empty pair.
        start = end + 1;
    }
    // Raised after the options are stored, so switching on enable_debug_error_always already
    // affects this call's own result.
    s.Result(0, "setEngineConfig", "succeeded", s.m_callbacks, s.m_engine);
    return 0;
}

int32_t ZEGO_CALL zego_express_set_log_config(const zego_log_config* config) {
    auto& s = Service::Get();
    std::lock_guard<std::mutex> g(s.m_mutex);
    if (!config || !Terminated(config->log_path)) {
        s.Log("set_log_config refused");
        s.Result(ZEGO_ERR_CONFIG_TOO_LONG, "setLogConfig", "log path does not fit its field", {}, false);
        return ZEGO_ERR_CONFIG_TOO_LONG;
    }
    s.Log("set_log_config path=" + std::string(config->log_path) + " size=" + std::to_string(config->log_size));
    // The settings are only recorded in the call log. No engine is needed, and without one a debug
    // error is not raised.
    s.Result(0, "setLogConfig", "succeeded", s.m_callbacks, s.m_engine);
    return 0;
}

void ZEGO_CALL zego_register_api_called_result_callback(zego_api_called_result_callback callback, void* context) {
    auto& s = Service::Get();
    std::lock_guard<std::mutex> g(s.m_mutex);
    // Callback and context change together under the lock, so a result is never delivered with one
    // new and one old value.
    s.m_apiCallback = callback;
    s.m_apiContext = context;
}

void ZEGO_CALL zego_register_recv_windows_message_callback(zego_recv_windows_message_callback callback) {
    // Does not touch the service, so registering a receiver neither takes its lock nor starts its
    // thread.
    MessageThread::Get().SetReceiver(callback);
}

void ZEGO_CALL zego_express_post_windows_message(void* message) { MessageThread::Get().Post(message); }

int32_t ZEGO_CALL zego_express_login_room(const char* room_id, const zego_user* user, const zego_room_config* config) {
    return Operation("loginRoom", [&](Service& s) {
        // Arguments are copied into strings first, with null becoming empty, so the checks and the
        // queued events never depend on the caller's memory.
        const std::string room = Text(room_id), token = Token(config);
        const std::string id = user ? Text(user->user_id) : "", name = user ? Text(user->user_name) : "";
        s.Log("login_room " + room + " user=" + id + "/" + name + " max=" +
              std::to_string(config ? config->max_member_count : 0) + " notify=" +
              std::to_string(config && config->is_user_status_notify ? 1 : 0) + " token=" + token);
        if (room.empty()) return Finish(s, ZEGO_ERR_ROOM_ID_INVALID, "loginRoom", "room id is empty");
        if (TokenRefused(token)) {
            // The result is queued before the room state, so the API-call callback comes first.
            // The user and the joined rooms stay as they were.
            Finish(s, ZEGO_ERR_ROOM_TOKEN_INVALID, "loginRoom", "token refused");
            s.RoomLeft(room, ZEGO_ERR_ROOM_TOKEN_INVALID);
            return static_cast<int32_t>(ZEGO_ERR_ROOM_TOKEN_INVALID);
        }
        // Remembered because multi-room login and room switching take no user argument and log
        // this one.
        s.m_userId = id;
        s.m_userName = name;
        s.m_rooms.insert(room);
        Finish(s, 0, "loginRoom", "");
        s.RoomEntered(room);
        return 0;
    });
}

int32_t ZEGO_CALL zego_express_login_multi_room(const char* room_id, const zego_room_config* config) {
    return Operation("loginMultiRoom", [&](Service& s) {
        const std::string room = Text(room_id), token = Token(config);
        s.Log("login_multi_room " + room + " user=" + s.m_userId + "/" + s.m_userName + " token=" + token);
        if (room.empty()) return Finish(s, ZEGO_ERR_ROOM_ID_INVALID, "loginMultiRoom", "room id is empty");
        // A further room can be joined only while some room is already joined. The empty id is
        // checked first, so it is reported even when no room is joined.
        if (s.m_rooms.empty()) return Finish(s, ZEGO_ERR_ROOM_NOT_LOGGED_IN, "loginMultiRoom", "no main room");
        if (TokenRefused(token)) {
            Finish(s, ZEGO_ERR_ROOM_TOKEN_INVALID, "loginMultiRoom", "token refused");
            s.RoomLeft(room, ZEGO_ERR_ROOM_TOKEN_INVALID);
            return static_cast<int32_t>(ZEGO_ERR_ROOM_TOKEN_INVALID);
        }
        s.m_rooms.insert(room);
        Finish(s, 0, "loginMultiRoom", "");
        s.RoomEntered(room);
        return 0;
    });
}

int32_t ZEGO_CALL zego_express_switch_room(const char* from_room_id, const char* to_room_id,
                                           const zego_room_config* config) {
    return Operation("switchRoom", [&](Service& s) {
        const std::string from = Text(from_room_id), to = Text(to_room_id), token = Token(config);
        s.Log("switch_room " + from + " -> " + to + " user=" + s.m_userId + "/" + s.m_userName + " token=" + token);
        // Membership in the old room is checked first, so when both ids are bad the error is "not
        // in the room".
        if (!s.m_rooms.count(from)) return Finish(s, ZEGO_ERR_ROOM_NOT_LOGGED_IN, "switchRoom", "not in the room");
        if (to.empty()) return Finish(s, ZEGO_ERR_ROOM_ID_INVALID, "switchRoom", "room id is empty");
        if (TokenRefused(token)) {
            Finish(s, ZEGO_ERR_ROOM_TOKEN_INVALID, "switchRoom", "token refused");
            // The refusal names the target room. The old room is still in m_rooms, so the caller
            // stays there.
            s.RoomLeft(to, ZEGO_ERR_ROOM_TOKEN_INVALID);
            return static_cast<int32_t>(ZEGO_ERR_ROOM_TOKEN_INVALID);
        }
        // Erase comes before insert so that switching a room to itself leaves it joined; the other
        // way round would remove it.
        s.m_rooms.erase(from);
        s.m_rooms.insert(to);
        Finish(s, 0, "switchRoom", "");
        // Leaving is announced before entering. Streams are not touched, even when the old room
        // was the only one.
        s.RoomLeft(from, 0);
        s.RoomEntered(to);
        return 0;
    });
}

int32_t ZEGO_CALL zego_express_logout_room(const char* room_id) {
    return Operation("logoutRoom", [&](Service& s) {
        const std::string room = Text(room_id);
        s.Log("logout_room " + room);
        if (!s.m_rooms.count(room)) return Finish(s, ZEGO_ERR_ROOM_NOT_LOGGED_IN, "logoutRoom", "not in the room");
        s.m_rooms.erase(room);
        Finish(s, 0, "logoutRoom", "");
        s.RoomLeft(room, 0);
        if (s.m_rooms.empty()) {  // leaving the last room ends every stream
            // Read before the lists are cleared, because the engine state may change to 1 only if
            // something was running.
            const bool wasActive = s.Active();
            // StreamState copies the id into its task, so clearing the lists right afterwards is
            // harmless. The receiver sees room state 0, then the publishers' stops, the players'
            // stops and finally engine state 1.
            for (const auto& [channel, stream] : s.m_publishing) s.StreamState(true, stream, {0});
            for (const auto& stream : s.m_playing) s.StreamState(false, stream, {0});
            s.m_publishing.clear();
            s.m_playing.clear();
            if (wasActive) s.EngineState(1);
        }
        return 0;
    });
}

int32_t ZEGO_CALL zego_express_start_publishing_stream(const char* stream_id, int32_t channel) {
    return Operation("startPublishingStream", [&](Service& s) {
        const std::string stream = Text(stream_id);
        s.Log("start_publishing " + stream + " channel=" + std::to_string(channel));
        if (!ValidChannel(channel))
            return Finish(s, ZEGO_ERR_PUBLISHER_INVALID_CHANNEL, "startPublishingStream", "invalid channel");
        if (s.m_rooms.empty())
            return Finish(s, ZEGO_ERR_PUBLISHER_NOT_LOGGED_IN, "startPublishingStream", "not in a room");
        if (stream.empty())
            return Finish(s, ZEGO_ERR_PUBLISHER_STREAM_ID_INVALID, "startPublishingStream", "stream id is empty");
        // Must be read before the stream is added, or the first start would look like an
        // additional one and engine state 0 would be missing.
        const bool wasActive = s.Active();
        // The deadline left from earlier activity may lie in the past and would cause a record at
        // once. Setting it here puts the first record a full interval after the start; later
        // starts join the running rhythm.
        if (!wasActive) s.m_nextQuality = Clock::now() + std::chrono::milliseconds(s.m_qualityInterval);
        s.m_publishing[channel] = stream;
        Finish(s, 0, "startPublishingStream", "");
        if (!wasActive) s.EngineState(0);
        s.StreamState(true, stream, {1, 2});
        s.Wake();
        return 0;
    });
}

int32_t ZEGO_CALL zego_express_stop_publishing_stream(int32_t channel) {
    return Operation("stopPublishingStream", [&](Service& s) {
        s.Log("stop_publishing channel=" + std::to_string(channel));
        if (!ValidChannel(channel))
            return Finish(s, ZEGO_ERR_PUBLISHER_INVALID_CHANNEL, "stopPublishingStream", "invalid channel");
        // Stopping a channel that publishes nothing also succeeds, but raises no stream or engine
        // state.
        Finish(s, 0, "stopPublishingStream", "");
        auto it = s.m_publishing.find(channel);
        if (it != s.m_publishing.end()) {
            // Queued before the erase, since the id lives in the map entry that is about to go.
            s.StreamState(true, it->second, {0});
            s.m_publishing.erase(it);
            if (!s.Active()) s.EngineState(1);
        }
        return 0;
    });
}

int32_t ZEGO_CALL zego_express_mute_publish_stream_audio(bool mute, int32_t channel) {
    return Operation("mutePublishStreamAudio", [&](Service& s) {
        s.Log("mute_publish_audio " + std::to_string(mute ? 1 : 0) + " channel=" + std::to_string(channel));
        if (!ValidChannel(channel))
            return Finish(s, ZEGO_ERR_PUBLISHER_INVALID_CHANNEL, "mutePublishStreamAudio", "invalid channel");
        // Only validated and logged: no state changes, so the captured level still depends on the
        // microphone switch alone.
        return Finish(s, 0, "mutePublishStreamAudio", "");
    });
}

int32_t ZEGO_CALL zego_express_start_playing_stream(const char* stream_id, const void* canvas) {
    return Operation("startPlayingStream", [&](Service& s) {
        const std::string stream = Text(stream_id);
        // The canvas pointer is tested for null and never dereferenced.
        s.Log("start_playing " + stream + (canvas ? " view" : " no_view"));
        if (stream.empty())
            return Finish(s, ZEGO_ERR_PLAYER_STREAM_ID_INVALID, "startPlayingStream", "stream id is empty");
        if (s.m_rooms.empty()) return Finish(s, ZEGO_ERR_PLAYER_NOT_LOGGED_IN, "startPlayingStream", "not in a room");
        const bool wasActive = s.Active();
        if (!wasActive) s.m_nextQuality = Clock::now() + std::chrono::milliseconds(s.m_qualityInterval);
        // Starting a stream that is already played keeps a single entry but raises states 1 and 2
        // again.
        s.m_playing.insert(stream);
        Finish(s, 0, "startPlayingStream", "");
        if (!wasActive) s.EngineState(0);
        s.StreamState(false, stream, {1, 2});
        s.Wake();
        return 0;
    });
}

int32_t ZEGO_CALL zego_express_stop_playing_stream(const char* stream_id) {
    return Operation("stopPlayingStream", [&](Service& s) {
        const std::string stream = Text(stream_id);
        s.Log("stop_playing " + stream);
        Finish(s, 0, "stopPlayingStream", "");
        // erase() returns 1 only if the stream was being played, so an unknown id succeeds without
        // any state event.
        if (s.m_playing.erase(stream)) {
            s.StreamState(false, stream, {0});
            if (!s.Active()) s.EngineState(1);
        }
        return 0;
    });
}

int32_t ZEGO_CALL zego_express_set_audio_config_by_channel(const zego_audio_config* config, int32_t channel) {
    return Operation("setAudioConfig", [&](Service& s) {
        // A null configuration is treated as one with all fields zero, so it can be logged and is
        // not an error by itself.
        const zego_audio_config c = config ? *config : zego_audio_config{};
        s.Log("set_audio_config bitrate=" + std::to_string(c.bitrate) + " channels=" + std::to_string(c.channel) +
              " codec=" + std::to_string(c.codec_id) + " channel=" + std::to_string(channel));
        if (!ValidChannel(channel))
            return Finish(s, ZEGO_ERR_PUBLISHER_INVALID_CHANNEL, "setAudioConfig", "invalid channel");
        return Finish(s, 0, "setAudioConfig", "");
    });
}

int32_t ZEGO_CALL zego_express_set_audio_capture_stereo_mode(int32_t mode) {
    return Operation("setAudioCaptureStereoMode", [&](Service& s) {
        s.Log("set_stereo_mode " + std::to_string(mode));
        return Finish(s, 0, "setAudioCaptureStereoMode", "");
    });
}

// The generated functions keep no state: they log the switch and succeed. logname must be a string
// literal, because it is joined with the following " " at compile time.
#define TORVIA_SWITCH_OPERATION(cname, op, logname)                        \
    int32_t ZEGO_CALL cname(bool enable) {                                 \
        return Operation(op, [&](Service& s) {                             \
            s.Log(std::string(logname " ") + (enable ? "1" : "0"));        \
            return Finish(s, 0, op, "");                                   \
        });                                                                \
    }
TORVIA_SWITCH_OPERATION(zego_express_enable_aec, "enableAEC", "enable_aec")
TORVIA_SWITCH_OPERATION(zego_express_enable_agc, "enableAGC", "enable_agc")
TORVIA_SWITCH_OPERATION(zego_express_enable_ans, "enableANS", "enable_ans")
TORVIA_SWITCH_OPERATION(zego_express_enable_transient_ans, "enableTransientANS", "enable_transient_ans")
#undef TORVIA_SWITCH_OPERATION

int32_t ZEGO_CALL zego_express_start_sound_level_monitor(uint32_t millisecond) {
    return Operation("startSoundLevelMonitor", [&](Service& s) {
        s.Log("start_sound_level_monitor " + std::to_string(millisecond));
        if (millisecond < 100 || millisecond > 3000)
            return Finish(s, ZEGO_ERR_SOUND_LEVEL_INVALID_INTERVAL, "startSoundLevelMonitor", "interval out of 100..3000");
        s.m_monitorInterval = millisecond;
        // Starting again while the monitor runs replaces the interval and counts from now, so the
        // old deadline no longer applies.
        s.m_nextLevel = Clock::now() + std::chrono::milliseconds(millisecond);
        Finish(s, 0, "startSoundLevelMonitor", "");
        s.Wake();
        return 0;
    });
}

int32_t ZEGO_CALL zego_express_stop_sound_level_monitor(void) {
    return Operation("stopSoundLevelMonitor", [&](Service& s) {
        s.Log("stop_sound_level_monitor");
        // The service thread tests the interval before each round, so no further level is raised
        // after this; a wake-up already scheduled does nothing.
        s.m_monitorInterval = 0;
        return Finish(s, 0, "stopSoundLevelMonitor", "");
    });
}

int32_t ZEGO_CALL zego_express_mute_microphone(bool mute) {
    return Operation("muteMicrophone", [&](Service& s) {
        s.Log(std::string("mute_microphone ") + (mute ? "1" : "0"));
        s.m_micMuted = mute;
        return Finish(s, 0, "muteMicrophone", "");
    });
}

int32_t ZEGO_CALL zego_express_mute_speaker(bool mute) {
    return Operation("muteSpeaker", [&](Service& s) {
        s.Log(std::string("mute_speaker ") + (mute ? "1" : "0"));
        s.m_speakerMuted = mute;
        return Finish(s, 0, "muteSpeaker", "");
    });
}

int32_t ZEGO_CALL zego_express_is_microphone_muted(bool* muted) {
    return Operation("isMicrophoneMuted", [&](Service& s) {
        // Without an engine this line is not reached and the caller's variable keeps its value, so
        // check the returned code first. Unlike most operations, a successful query is not logged.
        if (muted) *muted = s.m_micMuted;
        return Finish(s, 0, "isMicrophoneMuted", "");
    });
}

int32_t ZEGO_CALL zego_express_is_speaker_muted(bool* muted) {
    return Operation("isSpeakerMuted", [&](Service& s) {
        if (muted) *muted = s.m_speakerMuted;
        return Finish(s, 0, "isSpeakerMuted", "");
    });
}

int32_t ZEGO_CALL zego_express_get_default_audio_device_id(int32_t device_type, char* device_id, uint32_t capacity) {
    // Done before Operation(), so the buffer holds an empty string on every failure, including a
    // missing engine.
    if (device_id && capacity) device_id[0] = 0;
    return Operation("getDefaultAudioDeviceID", [&](Service& s) {
        s.Log("get_default_audio_device " + std::to_string(device_type));
        if (device_type != 0 && device_type != 1)
            return Finish(s, ZEGO_ERR_DEVICE_INVALID_TYPE, "getDefaultAudioDeviceID", "invalid device type");
        const char* id = device_type == 0 ? kInputDevice : kOutputDevice;
        if (device_id && capacity) {
            // strncpy does not terminate a text that fills the space, hence the explicit zero
            // after it. With a capacity of 8 the caller gets "torvia-", and the call still
            // succeeds.
            std::strncpy(device_id, id, capacity - 1);
            device_id[capacity - 1] = 0;
        }
        return Finish(s, 0, "getDefaultAudioDeviceID", "");
    });
}

}  // extern "C"

namespace {
// The type is checked first because it selects the name to compare. Both volume operations rely on
// this check before they use the type as an index into m_volume. A null id compares as empty and
// is invalid.
int32_t CheckDevice(int32_t device_type, const char* device_id) {
    if (device_type != 0 && device_type != 1) return ZEGO_ERR_DEVICE_INVALID_TYPE;
    if (Text(device_id) != (device_type == 0 ? kInputDevice : kOutputDevice)) return ZEGO_ERR_DEVICE_INVALID_ID;
    return 0;
}
}  // namespace

extern "C" {

int32_t ZEGO_CALL zego_express_set_audio_device_volume(int32_t device_type, const char* device_id, int32_t volume) {
    return Operation("setAudioDeviceVolume", [&](Service& s) {
        s.Log("set_audio_device_volume " + std::to_string(device_type) + " " + Text(device_id) + " " +
              std::to_string(volume));
        if (const int32_t code = CheckDevice(device_type, device_id))
            return Finish(s, code, "setAudioDeviceVolume", "invalid device");
        // The old volume is kept when the value is refused.
        if (volume < 0 || volume > 100)
            return Finish(s, ZEGO_ERR_DEVICE_INVALID_VOLUME, "setAudioDeviceVolume", "volume out of 0..100");
        s.m_volume[device_type] = volume;
        return Finish(s, 0, "setAudioDeviceVolume", "");
    });
}

int32_t ZEGO_CALL zego_express_get_audio_device_volume(int32_t device_type, const char* device_id, int32_t* volume) {
    // Set before any check, so -1, which is outside the valid 0..100, marks every failure.
    if (volume) *volume = -1;
    return Operation("getAudioDeviceVolume", [&](Service& s) {
        s.Log("get_audio_device_volume " + std::to_string(device_type) + " " + Text(device_id));
        if (const int32_t code = CheckDevice(device_type, device_id))
            return Finish(s, code, "getAudioDeviceVolume", "invalid device");
        if (volume) *volume = s.m_volume[device_type];
        return Finish(s, 0, "getAudioDeviceVolume", "");
    });
}

// ---- test control ----------------------------------------------------------------

void ZEGO_CALL zego_test_set_expected_sign(const char* sign) {
    auto& s = Service::Get();
    std::lock_guard<std::mutex> g(s.m_mutex);
    // Null restores the sign from the build. The sign is compared only at creation, so a running
    // engine is not affected.
    s.m_expectedSign = sign ? sign : TORVIA_ENGINE_SIGN;
}

void ZEGO_CALL zego_test_set_quality_interval(uint32_t milliseconds) {
    auto& s = Service::Get();
    std::lock_guard<std::mutex> g(s.m_mutex);
    // The lower bound matters: with 0 the quality timer would be due on every pass, and the
    // service thread would loop without ever waiting and so never release the lock.
    s.m_qualityInterval = std::max<uint32_t>(milliseconds, 10);
    // The running wait is replaced as well, so a shorter interval takes effect now instead of
    // after the old deadline.
    s.m_nextQuality = Clock::now() + std::chrono::milliseconds(s.m_qualityInterval);
    s.Wake();
}

uint32_t ZEGO_CALL zego_test_message_thread_id(void) { return MessageThread::Get().ThreadId(); }

uint32_t ZEGO_CALL zego_test_queued_messages(void) {
    return static_cast<uint32_t>(MessageThread::Get().Queued());
}

void ZEGO_CALL zego_test_set_engine_config_error(int32_t error_code) {
    auto& s = Service::Get();
    std::lock_guard<std::mutex> g(s.m_mutex);
    s.m_engineConfigError = error_code;
}

// Returns 1 once everything queued before the call has been delivered on both threads, or 0 on
// timeout. It must not be called from a service callback, which already holds the lock, nor from
// the message receiver, which would block the thread that has to set the mark.
int32_t ZEGO_CALL zego_test_flush(uint32_t timeout_ms) {
    auto mark = std::make_shared<FlushMark>();
    {
        auto& s = Service::Get();
        std::lock_guard<std::mutex> g(s.m_mutex);
        // The service lock is released at the end of this block; holding it during the wait would
        // stop the very thread that has to pass the mark on.
        s.Flush(mark);
    }
    std::unique_lock<std::mutex> lock(mark->m);
    // The predicate is tested before sleeping, so a mark that was set before the wait began is
    // still seen.
    return mark->cv.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] { return mark->done; }) ? 1 : 0;
}

uint32_t ZEGO_CALL zego_test_take_call_log(char* buffer, uint32_t capacity) {
    auto& s = Service::Get();
    std::lock_guard<std::mutex> g(s.m_mutex);
    // The returned length excludes the terminator and is the full length even if the copy was cut,
    // so a call with a null buffer tells how much room is needed.
    const uint32_t length = static_cast<uint32_t>(s.m_callLog.size());
    if (buffer && capacity) {
        const uint32_t n = std::min(length, capacity - 1);
        std::memcpy(buffer, s.m_callLog.data(), n);
        buffer[n] = 0;
        // The log is emptied only when all of it was copied. With 20 bytes logged and a capacity
        // of 16, 15 bytes are copied, 20 is returned and the log is kept; a capacity of 21 takes
        // it all and clears it.
        if (n == length) s.m_callLog.clear();
    }
    return length;
}

int32_t ZEGO_CALL zego_test_inject_api_called_result(int32_t error_code, const char* func_name, const char* info) {
    auto& s = Service::Get();
    std::lock_guard<std::mutex> g(s.m_mutex);
    // Needs no engine and raises no debug error. Capturing the service by reference is fine
    // because it is never destroyed.
    s.Queue(false, [&s, error_code, f = Text(func_name), i = Text(info)] {
        if (s.m_apiCallback) s.m_apiCallback(error_code, f.c_str(), i.c_str(), s.m_apiContext);
    });
    return 0;
}

}  // extern "C"

namespace {
// Copies of injected lists: the texts live in the strings, the C structs point at them.
struct UserCopy {
    std::string id, name;
    // The result points into this object's strings, so it is valid only while this copy stays in
    // place. Moving or copying it can move short texts, which is why the callbacks below build
    // these structs at delivery.
    zego_user c() const { return {id.c_str(), name.c_str()}; }
};
UserCopy CopyUser(const zego_user& u) { return {Text(u.user_id), Text(u.user_name)}; }
struct StreamCopy {
    UserCopy user;
    std::string id, extra;
};
// With a count of 0 the pointer is not read, so an empty list may be null.
std::vector<StreamCopy> CopyStreams(const zego_stream* streams, uint32_t count) {
    std::vector<StreamCopy> out;
    for (uint32_t i = 0; i < count; ++i)
        out.push_back({CopyUser(streams[i].user), Text(streams[i].stream_id), Text(streams[i].extra_info)});
    return out;
}
// Must not outlive the copies or be stored beside them in a lambda, since the lambda may be moved
// while it is queued.
std::vector<zego_stream> StreamView(const std::vector<StreamCopy>& copies) {
    std::vector<zego_stream> out;
    for (const auto& c : copies) out.push_back({c.user.c(), c.id.c_str(), c.extra.c_str()});
    return out;
}

template <typename Fn>
int32_t Inject(Fn fn) {
    auto& s = Service::Get();
    std::lock_guard<std::mutex> g(s.m_mutex);
    // Returns -1 without an engine, and nothing is queued or logged. The arguments were already
    // copied when the caller built the lambda, so the lock is held only briefly.
    if (!s.m_engine) return -1;
    // Injected events join the same queue as real ones and keep their order. They only call the
    // handler: rooms, streams and the other service state do not change.
    s.Event(std::move(fn));
    return 0;
}
}  // namespace

extern "C" {

int32_t ZEGO_CALL zego_test_inject_debug_error(int32_t error_code, const char* func_name, const char* info) {
    return Inject([error_code, f = Text(func_name), i = Text(info)](const zego_event_callbacks& c) {
        if (c.debug_error) c.debug_error(error_code, f.c_str(), i.c_str(), nullptr);
    });
}

int32_t ZEGO_CALL zego_test_inject_engine_state(int32_t state) {
    return Inject([state](const zego_event_callbacks& c) {
        if (c.engine_state_update) c.engine_state_update(state, nullptr);
    });
}

int32_t ZEGO_CALL zego_test_inject_room_state(const char* room_id, int32_t state, int32_t error_code,
                                              const char* extended_data) {
    return Inject([r = Text(room_id), state, error_code, d = Text(extended_data)](const zego_event_callbacks& c) {
        if (c.room_state_update) c.room_state_update(r.c_str(), state, error_code, d.c_str(), nullptr);
    });
}

int32_t ZEGO_CALL zego_test_inject_room_online_user_count(const char* room_id, int32_t count) {
    return Inject([r = Text(room_id), count](const zego_event_callbacks& c) {
        if (c.room_online_user_count_update) c.room_online_user_count_update(r.c_str(), count, nullptr);
    });
}

int32_t ZEGO_CALL zego_test_inject_room_user_update(const char* room_id, int32_t update_type, const zego_user* users,
                                                    uint32_t count) {
    std::vector<UserCopy> copies;
    for (uint32_t i = 0; i < count; ++i) copies.push_back(CopyUser(users[i]));
    // The captured copies own the texts, and the view is built on the service thread from their
    // final location.
    return Inject([r = Text(room_id), update_type, copies](const zego_event_callbacks& c) {
        std::vector<zego_user> view;
        for (const auto& u : copies) view.push_back(u.c());
        if (c.room_user_update)
            c.room_user_update(r.c_str(), update_type, view.data(), static_cast<uint32_t>(view.size()), nullptr);
    });
}

int32_t ZEGO_CALL zego_test_inject_room_stream_update(const char* room_id, int32_t update_type,
                                                      const zego_stream* streams, uint32_t count,
                                                      const char* extended_data) {
    return Inject([r = Text(room_id), update_type, copies = CopyStreams(streams, count),
                   d = Text(extended_data)](const zego_event_callbacks& c) {
        const auto view = StreamView(copies);
        if (c.room_stream_update)
            c.room_stream_update(r.c_str(), update_type, view.data(), static_cast<uint32_t>(view.size()), d.c_str(),
                                 nullptr);
    });
}

int32_t ZEGO_CALL zego_test_inject_room_stream_extra_info_update(const char* room_id, const zego_stream* streams,
                                                                 uint32_t count) {
    return Inject([r = Text(room_id), copies = CopyStreams(streams, count)](const zego_event_callbacks& c) {
        const auto view = StreamView(copies);
        if (c.room_stream_extra_info_update)
            c.room_stream_extra_info_update(r.c_str(), view.data(), static_cast<uint32_t>(view.size()), nullptr);
    });
}

int32_t ZEGO_CALL zego_test_inject_room_extra_info_update(const char* room_id, const zego_room_extra_info* infos,
                                                          uint32_t count) {
    // Local counterpart of zego_room_extra_info that owns its texts, including those of the user
    // who made the update.
    struct InfoCopy {
        std::string key, value;
        UserCopy user;
        uint64_t time;
    };
    std::vector<InfoCopy> copies;
    for (uint32_t i = 0; i < count; ++i)
        copies.push_back({Text(infos[i].key), Text(infos[i].value), CopyUser(infos[i].update_user), infos[i].update_time});
    return Inject([r = Text(room_id), copies](const zego_event_callbacks& c) {
        std::vector<zego_room_extra_info> view;
        // The loop runs by reference on purpose: pointers taken from a per-iteration copy would
        // dangle at the end of each pass.
        for (const auto& i : copies) view.push_back({i.key.c_str(), i.value.c_str(), i.user.c(), i.time});
        if (c.room_extra_info_update)
            c.room_extra_info_update(r.c_str(), view.data(), static_cast<uint32_t>(view.size()), nullptr);
    });
}

int32_t ZEGO_CALL zego_test_inject_publisher_state(const char* stream_id, int32_t state, int32_t error_code,
                                                   const char* extended_data) {
    return Inject([s = Text(stream_id), state, error_code, d = Text(extended_data)](const zego_event_callbacks& c) {
        if (c.publisher_state_update) c.publisher_state_update(s.c_str(), state, error_code, d.c_str(), nullptr);
    });
}

int32_t ZEGO_CALL zego_test_inject_publisher_quality(const char* stream_id, const zego_publish_stream_quality* quality) {
    // The record is copied while the caller's pointer is still valid; it is dereferenced without a
    // test, so it must not be null. The callback receives the address of the captured copy.
    return Inject([s = Text(stream_id), q = *quality](const zego_event_callbacks& c) {
        if (c.publisher_quality_update) c.publisher_quality_update(s.c_str(), &q, nullptr);
    });
}

int32_t ZEGO_CALL zego_test_inject_player_state(const char* stream_id, int32_t state, int32_t error_code,
                                                const char* extended_data) {
    return Inject([s = Text(stream_id), state, error_code, d = Text(extended_data)](const zego_event_callbacks& c) {
        if (c.player_state_update) c.player_state_update(s.c_str(), state, error_code, d.c_str(), nullptr);
    });
}

int32_t ZEGO_CALL zego_test_inject_player_quality(const char* stream_id, const zego_play_stream_quality* quality) {
    // The same precondition as for the publisher record: a non-null pointer, read before the
    // engine check.
    return Inject([s = Text(stream_id), q = *quality](const zego_event_callbacks& c) {
        if (c.player_quality_update) c.player_quality_update(s.c_str(), &q, nullptr);
    });
}

int32_t ZEGO_CALL zego_test_inject_captured_sound_level(float sound_level) {
    return Inject([sound_level](const zego_event_callbacks& c) {
        if (c.captured_sound_level_update) c.captured_sound_level_update(sound_level, nullptr);
    });
}

int32_t ZEGO_CALL zego_test_inject_remote_sound_levels(const zego_sound_level_info* infos, uint32_t count) {
    // Only the ids need owning copies; the levels are plain values and pass through unchanged,
    // with no range check.
    std::vector<std::pair<std::string, float>> copies;
    for (uint32_t i = 0; i < count; ++i) copies.emplace_back(Text(infos[i].stream_id), infos[i].sound_level);
    return Inject([copies](const zego_event_callbacks& c) {
        std::vector<zego_sound_level_info> view;
        for (const auto& [id, level] : copies) view.push_back({id.c_str(), level});
        if (c.remote_sound_level_update)
            c.remote_sound_level_update(view.data(), static_cast<uint32_t>(view.size()), nullptr);
    });
}

}  // extern "C"
