// rtcbridge.dll loaded by file name like the client, over the engine SDK stand-in. The
// stand-in's test control (exported by ZegoExpressEngine.dll, not by the bridge) injects
// engine events with chosen values, reads the calls the engine received, and waits until
// everything raised has been delivered.

#include <windows.h>

#include <atomic>
#include <chrono>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "enginesdk/engine_test_control.h"
#include "rtcbridge_test_credentials.h"
#include "testsupport/library.h"
#include "testsupport/wait.h"
#include "wincore/unique_resource.h"

namespace {

// ---- what the client's callback received -----------------------------------------

struct Event {
    // Both texts are copied from the callback's pointers, so a test can read them after the
    // callback has returned.
    std::string name;
    std::string payload;
    // Taken inside the callback itself, so it names the thread that delivered the event and not
    // the one that raised it.
    DWORD thread;
};

// Guards g_events and g_second: the bridge's callback appends to them on the engine's message
// thread while the test thread counts or takes.
std::mutex g_mutex;
std::vector<Event> g_events;
std::vector<Event> g_second;  // the second callback's events
// Number of callbacks running at this moment. Record adds one on entry and subtracts one on exit,
// so a second entry that finds a value other than 0 proves two deliveries overlapped.
std::atomic<int> g_inside{0};
// Sticky: once an overlap is seen nothing here sets it back, so a check of it also covers the
// events delivered earlier in the same process.
std::atomic<bool> g_overlapped{false};
std::atomic<int> g_delayMs{0};
// Has no lock of its own although the message thread reads it, so a test sets it before raising
// the events it wants to catch and clears it after Settle.
std::function<void(const char*)> g_gate;  // set by a test that holds the message thread

// Common body of both callbacks. The order matters: the overlap check comes first, then the gate,
// then the storing, then the delay. An event held by the gate is therefore not yet visible to Take
// or Count.
void Record(std::vector<Event>& into, const char* name, int32_t reserved, const char* payload) {
    if (g_inside.fetch_add(1) != 0) g_overlapped = true;
    EXPECT_EQ(reserved, 0);
    // Runs without g_mutex held, because a gate may block for seconds or call back into the
    // bridge, and Take and Count on the test thread must not be stuck behind it.
    if (g_gate) g_gate(name);
    {
        // The lock covers the append alone and is gone before the sleep below, so a test can poll
        // Count while a delayed callback is still inside.
        std::lock_guard<std::mutex> guard(g_mutex);
        into.push_back({name, payload, ::GetCurrentThreadId()});
    }
    // Sleeps before g_inside is lowered; after the subtraction the delay would no longer make an
    // overlap easier to see.
    if (const int ms = g_delayMs.load()) ::Sleep(ms);
    g_inside.fetch_sub(1);
}

// The callback carries no user pointer, so a receiver can be told apart only by its function.
// Hence two functions with one body, each writing to its own vector.
void __cdecl OnEvent(const char* name, int32_t reserved, const char* payload) { Record(g_events, name, reserved, payload); }
void __cdecl OnEventSecond(const char* name, int32_t reserved, const char* payload) {
    Record(g_second, name, reserved, payload);
}

// Hands over what arrived since the last call and leaves the vector empty, so each check sees just
// the events of its own step. The swap happens under the lock and the caller then walks its
// private copy without one. Call Settle first, or late events show up in the next Take.
std::vector<Event> Take(std::vector<Event>& from = g_events) {
    std::lock_guard<std::mutex> guard(g_mutex);
    std::vector<Event> out;
    out.swap(from);
    return out;
}

// How many events of this name arrived so far (nothing is taken).
int Count(const char* name) {
    std::lock_guard<std::mutex> guard(g_mutex);
    int n = 0;
    // The comparison counts as 1 or 0.
    for (const auto& e : g_events) n += e.name == name;
    return n;
}

// Keeps order and duplicates, so comparing the result with a list checks the sequence and the
// number of events at once.
std::vector<std::string> Names(const std::vector<Event>& events) {
    std::vector<std::string> names;
    for (const auto& e : events) names.push_back(e.name);
    return names;
}

using EventCallback = void(__cdecl*)(const char*, int32_t, const char*);

// ---- the bridge and the stand-in's control -----------------------------------------

class RtcBridgeTest : public ::testing::Test {
protected:
    // The library stays loaded for the process (the bridge pins itself once it has
    // handed the engine its callbacks), so one load serves every test of the process.
    static testsupport::Library& Lib() {
        // Allocated and not deleted, so no static destructor unloads the bridge at process exit.
        // The static is initialised by the first SetUp that gets here.
        static testsupport::Library* lib = new testsupport::Library(L"rtcbridge.dll");
        return *lib;
    }

    template <typename Fn>
    static Fn Engine(const char* name) {
        HMODULE sdk = ::GetModuleHandleW(L"ZegoExpressEngine.dll");
        auto* p = sdk ? ::GetProcAddress(sdk, name) : nullptr;
        if (!p) throw std::runtime_error(std::string("stand-in lacks ") + name);
        return reinterpret_cast<Fn>(reinterpret_cast<void*>(p));
    }

    // Looks up each export afresh for the test. The signatures in the template arguments are casts
    // the compiler can't check against the DLL, so they must be changed together with the bridge's
    // exports.
    void SetUp() override {
        auto& lib = Lib();
        InitDLL = lib.Get<void (*)()>("InitDLL");
        // Takes the address of a function pointer, not the function itself; see the local variable
        // at the end of SetUp.
        SetCallBack = lib.Get<void (*)(EventCallback*)>("SetCallBack");
        SetLogPath = lib.Get<int32_t (*)()>("SetLogPath");
        setLogFile = lib.Get<void (*)(const char*)>("setLogFile");
        ZegoInit = lib.Get<int32_t (*)(uint32_t, const char*, int32_t)>("ZegoInit");
        ZegoUnInit = lib.Get<int32_t (*)()>("ZegoUnInit");
        setEngineConfig = lib.Get<int32_t (*)(const char*)>("setEngineConfig");
        loginRoom = lib.Get<int32_t (*)(const char*, const char*, const char*)>("loginRoom");
        logoutRoom = lib.Get<int32_t (*)(const char*)>("logoutRoom");
        switchRoom = lib.Get<int32_t (*)(const char*, const char*, const char*, const char*)>("switchRoom");
        loginMultiRoom = lib.Get<int32_t (*)(const char*, const char*, const char*)>("loginMultiRoom");
        mutePublishStreamAudio = lib.Get<int32_t (*)(int32_t, int32_t)>("mutePublishStreamAudio");
        startPublishingStream = lib.Get<int32_t (*)(const char*, int32_t)>("startPublishingStream");
        stopPublishingStream = lib.Get<int32_t (*)(int32_t)>("stopPublishingStream");
        startPlayingStream = lib.Get<int32_t (*)(const char*, const char*, const char*)>("startPlayingStream");
        stopPlayingStream = lib.Get<int32_t (*)(const char*)>("stopPlayingStream");
        setAudioConfig = lib.Get<int32_t (*)(int32_t, int32_t, int32_t)>("setAudioConfig");
        setAudioCaptureStereoMode = lib.Get<int32_t (*)(int32_t)>("setAudioCaptureStereoMode");
        SetEffect = lib.Get<int32_t (*)(int32_t, int32_t, int32_t, int32_t)>("SetEffect");
        startSoundLevelMonitor = lib.Get<int32_t (*)(int32_t, uint32_t)>("startSoundLevelMonitor");
        muteMicrophone = lib.Get<int32_t (*)(int32_t)>("muteMicrophone");
        muteSpeaker = lib.Get<int32_t (*)(int32_t)>("muteSpeaker");
        isMicrophoneMuted = lib.Get<bool (*)()>("isMicrophoneMuted");
        isSpeakerMuted = lib.Get<bool (*)()>("isSpeakerMuted");
        setAudioDeviceVolume = lib.Get<int32_t (*)(int32_t, int32_t)>("setAudioDeviceVolume");
        getAudioDeviceVolume = lib.Get<int32_t (*)(int32_t)>("getAudioDeviceVolume");

        Flush = Engine<decltype(&zego_test_flush)>("zego_test_flush");
        TakeCallLog = Engine<decltype(&zego_test_take_call_log)>("zego_test_take_call_log");
        MessageThreadId = Engine<decltype(&zego_test_message_thread_id)>("zego_test_message_thread_id");
        SetQualityInterval = Engine<decltype(&zego_test_set_quality_interval)>("zego_test_set_quality_interval");
        QueuedMessages = Engine<decltype(&zego_test_queued_messages)>("zego_test_queued_messages");

        // Set again for each test, because SetCallBackTwiceSendsToTheSecondOnly ends with the
        // other callback installed.
        EventCallback cb = &OnEvent;
        SetCallBack(&cb);
    }

    // Also runs after an ASSERT has ended a test early, so it must cope with a thread still held,
    // a gate still set and an engine still alive.
    void TearDown() override {
        // Must come first: m_release is non-empty only if the test stopped between hold and
        // release, and then the message thread still waits in the callback and the flush below
        // would wait behind it.
        if (m_release) ReleaseHold();
        g_gate = nullptr;
        // Returns 1 without an engine as well, so tests that already destroyed theirs need no
        // special case.
        ZegoUnInit();
        Flush(5000);
        Take();
        CallLog();  // the tear-down's own engine calls, not the next test's (one process runs them all)
    }

    // Creates an engine and discards the traces of that, so the test begins with an empty event
    // list and an empty call log. An ASSERT failing in here leaves this helper only; the calling
    // test runs on.
    void Init() {
        ASSERT_EQ(ZegoInit(1234567, testcred::kValid, 1), 1);
        // The creation's result is delivered on another thread. Without this wait it could arrive
        // after Take and be counted among the test's own events.
        Settle();
        Take();  // the creation's own result
        CallLog();
    }

    // Waits until everything raised so far has reached the callback.
    void Settle() { ASSERT_EQ(Flush(10000), 1); }

    // Injects the engine states 0, 1, 0 and holds the message thread inside the callback
    // of the first until ReleaseHold; returns once the other two wait behind it.
    void HoldThreeEngineStates() {
        // Manual reset and not signalled at first: once ReleaseHold has set it, it stays set, so a
        // wait that starts late passes at once.
        m_release.reset(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
        m_held = false;
        // exchange returns the old value, so only the first event to arrive waits and the ones
        // after it pass straight through. The wait ends by itself after 10 seconds, so a failed
        // test can't hang the message thread for good.
        g_gate = [this](const char*) {
            if (!m_held.exchange(true)) ::WaitForSingleObject(m_release.get(), 10000);
        };
        auto inject = Engine<decltype(&zego_test_inject_engine_state)>("zego_test_inject_engine_state");
        ASSERT_EQ(inject(0), 0);
        ASSERT_EQ(inject(1), 0);
        ASSERT_EQ(inject(0), 0);
        // First make sure that the first event is inside the callback, then count the queue.
        // Counting alone could be satisfied while all three events were still waiting and nothing
        // was held.
        ASSERT_TRUE(testsupport::WaitUntil([&] { return m_held.load(); }));
        ASSERT_TRUE(testsupport::WaitUntil([&] { return QueuedMessages() >= 2; }));
    }

    // Lets the held event finish and waits until everything queued has been delivered.
    void ReleaseHold() {
        ::SetEvent(m_release.get());
        // The gate and the event handle must outlive the held callback, so both are given up only
        // after everything has been delivered. Closing the handle earlier would pull it away from
        // a thread that may still be waiting on it.
        Settle();
        g_gate = nullptr;
        m_release.reset();
    }

    // Event the held callback waits for. It is non-empty exactly while a hold is in force, which
    // is what TearDown tests.
    wincore::UniqueHandle m_release;
    // Set by the message thread when it enters the hold, polled by the test thread.
    std::atomic<bool> m_held{false};

    // Returns the engine calls logged since the last time and empties the log. The first call has
    // no buffer and gives the length, the second fills the buffer. For "logout_room r1\n" that is
    // 15, a buffer of 16 with room for the NUL, then a resize to 15.
    std::string CallLog() {
        std::string text(TakeCallLog(nullptr, 0) + 1, '\0');
        text.resize(TakeCallLog(text.data(), static_cast<uint32_t>(text.size())));
        return text;
    }

    // These pointers carry the names of the exports, so the tests read like client code. They have
    // no value until SetUp has run.
    void (*InitDLL)();
    void (*SetCallBack)(EventCallback*);
    int32_t (*SetLogPath)();
    void (*setLogFile)(const char*);
    int32_t (*ZegoInit)(uint32_t, const char*, int32_t);
    int32_t (*ZegoUnInit)();
    int32_t (*setEngineConfig)(const char*);
    int32_t (*loginRoom)(const char*, const char*, const char*);
    int32_t (*logoutRoom)(const char*);
    int32_t (*switchRoom)(const char*, const char*, const char*, const char*);
    int32_t (*loginMultiRoom)(const char*, const char*, const char*);
    int32_t (*mutePublishStreamAudio)(int32_t, int32_t);
    int32_t (*startPublishingStream)(const char*, int32_t);
    int32_t (*stopPublishingStream)(int32_t);
    int32_t (*startPlayingStream)(const char*, const char*, const char*);
    int32_t (*stopPlayingStream)(const char*);
    int32_t (*setAudioConfig)(int32_t, int32_t, int32_t);
    int32_t (*setAudioCaptureStereoMode)(int32_t);
    int32_t (*SetEffect)(int32_t, int32_t, int32_t, int32_t);
    int32_t (*startSoundLevelMonitor)(int32_t, uint32_t);
    int32_t (*muteMicrophone)(int32_t);
    int32_t (*muteSpeaker)(int32_t);
    bool (*isMicrophoneMuted)();
    bool (*isSpeakerMuted)();
    int32_t (*setAudioDeviceVolume)(int32_t, int32_t);
    int32_t (*getAudioDeviceVolume)(int32_t);

    decltype(&zego_test_flush) Flush;
    decltype(&zego_test_take_call_log) TakeCallLog;
    decltype(&zego_test_message_thread_id) MessageThreadId;
    decltype(&zego_test_set_quality_interval) SetQualityInterval;
    decltype(&zego_test_queued_messages) QueuedMessages;
};

// ---- the frame: life cycle and the no-engine rule ---------------------------------

TEST_F(RtcBridgeTest, EveryEngineExportRefusesWithoutAnEngineAndCallsNothing) {
    // Run twice, before the first engine and after its destruction, because a state left behind by
    // a destroyed engine would show only the second time.
    auto check = [&](const char* when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(loginRoom("r1", "u1", "t"), -1);
        EXPECT_EQ(logoutRoom("r1"), -1);
        EXPECT_EQ(switchRoom("r1", "r2", "u1", "t"), -1);
        EXPECT_EQ(loginMultiRoom("r2", "u1", "t"), -1);
        EXPECT_EQ(mutePublishStreamAudio(1, 0), -1);
        EXPECT_EQ(startPublishingStream("s1", 0), -1);
        EXPECT_EQ(stopPublishingStream(0), -1);
        EXPECT_EQ(startPlayingStream("s2", "", ""), -1);
        EXPECT_EQ(stopPlayingStream("s2"), -1);
        EXPECT_EQ(setAudioConfig(48, 1, 0), -1);
        EXPECT_EQ(setAudioCaptureStereoMode(1), -1);
        EXPECT_EQ(SetEffect(1, 1, 1, 1), -1);
        EXPECT_EQ(startSoundLevelMonitor(1, 100), -1);
        EXPECT_EQ(muteMicrophone(1), -1);
        EXPECT_EQ(muteSpeaker(1), -1);
        // A bool can't carry -1, so without an engine both queries answer false.
        EXPECT_FALSE(isMicrophoneMuted());
        EXPECT_FALSE(isSpeakerMuted());
        EXPECT_EQ(setAudioDeviceVolume(0, 50), -1);
        EXPECT_EQ(getAudioDeviceVolume(0), -1);
        EXPECT_EQ(SetLogPath(), -1);
        EXPECT_EQ(ZegoUnInit(), 1);  // with no engine too
        // Wait before looking: an event raised by mistake would be on its way on the message
        // thread, and an immediate Take could miss it.
        Settle();
        EXPECT_EQ(CallLog(), "");
        EXPECT_TRUE(Take().empty());
    };
    // No other test calls this export, and it must raise no event and make no engine call by
    // itself: the check that follows expects both lists empty.
    InitDLL();
    check("before ZegoInit");

    // startPublishingStream without an engine left the publishing flag false: a captured
    // level reaches nobody once an engine exists.
    Init();
    auto inject = Engine<decltype(&zego_test_inject_captured_sound_level)>("zego_test_inject_captured_sound_level");
    // The 0 says that the engine did raise the event, so an empty list afterwards means that the
    // bridge dropped it. Without an engine the injecting functions give -1 instead.
    ASSERT_EQ(inject(12.5f), 0);
    Settle();
    EXPECT_TRUE(Take().empty());

    ASSERT_EQ(ZegoUnInit(), 1);
    Settle();
    // Destroying the engine leaves its own entries in the log and perhaps events; both must be
    // gone before the second check compares with nothing.
    CallLog();
    Take();
    check("after ZegoUnInit");
}

TEST_F(RtcBridgeTest, ZegoInitTwiceKeepsTheFirstEngine) {
    ASSERT_EQ(ZegoInit(42, testcred::kValid, 0x101), 1);  // lowest byte 1: test environment
    EXPECT_EQ(ZegoInit(43, testcred::kValid, 0), -1);
    Settle();
    // A single create_engine line with app=42 also proves that the refused call for 43 stopped in
    // the bridge. What the engine is given has the length of kEngineSign, though ZegoInit was
    // called with kValid.
    EXPECT_EQ(CallLog(), "create_engine app=42 test=1 scenario=2 sign_length=" +
                             std::to_string(std::string(testcred::kEngineSign).size()) + "\n");
    const auto events = Take();
    // One event for two calls: the refused ZegoInit reports through its return value alone.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].name, "onApiCalledResult");
    EXPECT_EQ(events[0].payload, "{\"errorCode\":0,\"funcName\":\"createEngine\",\"info\":\"succeeded\"}\n");

    EXPECT_EQ(loginRoom("r1", "u1", "t"), 1);  // the first engine still works
    Settle();
    // The sequence of a successful login: the call's result, two room states (connecting and
    // connected, 1 and 2), then the user list and the stream list.
    EXPECT_EQ(Names(Take()), (std::vector<std::string>{"onApiCalledResult", "onRoomStateUpdate", "onRoomStateUpdate",
                                                       "onRoomUserUpdate", "onRoomStreamUpdate"}));

    // Destroyed, a new engine may follow.
    EXPECT_EQ(ZegoUnInit(), 1);
    EXPECT_EQ(ZegoInit(44, testcred::kValid, 0x100), 1);  // lowest byte 0: not a test environment
    // Searched for and not compared whole, since the log also holds the login and the destruction
    // of the first engine.
    EXPECT_NE(CallLog().find("create_engine app=44 test=0 scenario=2"), std::string::npos);
}

TEST_F(RtcBridgeTest, ZegoInitRefusedCredentialsReportTheReason) {
    // Four different faults in the credential that must all give the same answer, so the caller
    // can't tell them apart by the events. The last one puts a line break after the eighth
    // character of an otherwise valid text.
    struct Case {
        const char* what;
        std::string credential;
    } cases[] = {
        {"empty credential", ""},
        {"another sign", testcred::kWrongSign},
        {"not Base64", "%%%%"},
        {"line break in the middle", std::string(testcred::kValid).insert(8, "\n")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A refused call must leave no half-made engine behind; otherwise the next round, and the
        // valid call after the loop, would be refused for a different reason.
        EXPECT_EQ(ZegoInit(1, c.credential.c_str(), 0), -1);
        EXPECT_EQ(loginRoom("r1", "u1", "t"), -1);  // no engine
        Settle();
        const auto events = Take();
        ASSERT_EQ(events.size(), 2u);
        EXPECT_EQ(events[0].name, "onApiCalledResult");
        // A failure is reported twice with the same payload, first as the ordinary result and then
        // as a debug error.
        EXPECT_EQ(events[1].name, "onDebugError");
        const std::string expected =
            "{\"errorCode\":1001005,\"funcName\":\"createEngine\",\"info\":\"app sign is empty or wrong\"}\n";
        EXPECT_EQ(events[0].payload, expected);
        EXPECT_EQ(events[1].payload, expected);
    }
    // Shows that four refusals in a row don't block a later valid credential.
    EXPECT_EQ(ZegoInit(1, testcred::kValid, 0), 1);
}

// ---- golden payloads of every event kind ------------------------------------------

TEST_F(RtcBridgeTest, EveryEventKindIsWrittenByteForByte) {
    Init();
    // Needed for the captured sound level further down, which the bridge passes on only after a
    // stream has been published.
    ASSERT_EQ(loginRoom("r1", "u1", "t"), 1);
    ASSERT_EQ(startPublishingStream("s1", 0), 1);
    Settle();
    Take();

// Builds the type and the looked-up name from one token, so the two can't drift apart. It is
// undefined again at the end of the test.
#define CONTROL(name) Engine<decltype(&name)>(#name)
    const zego_user u1{"u1", "n1"}, u2{"u2", "名字"};
    const zego_stream s1{u1, "s1", "x"}, s2{u2, "s2", ""};
    // The update times are 64 bits wide and the payload shows the low 32 bits as a signed number:
    // 4294967296 + 5 becomes 5, and 0x80000000 becomes -2147483648.
    const zego_room_extra_info infos[] = {{"k1", "v1", u1, 4294967296ull + 5}, {"k2", "v2", u2, 0x80000000ull}};
    // These doubles pin down the JSON number format: 0.5 is written 0.50 and 12.5 is written
    // 12.50, one zero after the last digit, while the whole number 1024.0 stays 1024.0.
    const zego_publish_stream_quality pq{25, 0.5, 1, 1024.0, 12.5};
    // More number formats: 0.25 becomes 0.250, 0.125 becomes 0.1250, and 1e300 shows the exponent
    // form with fifteen decimals.
    const zego_play_stream_quality lq{30, 0.25, 2, 40, 0.125, 3.0, 1e300};
    // Only levels above zero are written. Of these three, s8 with 0 and s7 with -1 vanish and s9
    // alone remains.
    const zego_sound_level_info levels[] = {{"s9", 12.5f}, {"s8", 0.0f}, {"s7", -1.0f}};
    // When the filter leaves nothing, the payload is null and not an empty array, the same as for
    // an injected list of length 0.
    const zego_sound_level_info zeros[] = {{"s9", 0.0f}, {"s8", 0.0f}};

    // One row per event shape. The injection is stored as a function so that it runs inside the
    // loop, between the clean-up of the previous row and its own check.
    struct Golden {
        std::function<int32_t()> inject;
        const char* name;
        // Compared byte for byte. Object keys stand in byte order, so ZegoEngineState with its
        // capital comes before errorCode. Most payloads end with a line feed, but the captured
        // sound level is a bare number.
        std::string payload;
    } cases[] = {
        {[&] { return CONTROL(zego_test_inject_api_called_result)(7, "f\tx", "i\"y\\"); }, "onApiCalledResult",
         "{\"errorCode\":7,\"funcName\":\"f\\tx\",\"info\":\"i\\\"y\\\\\"}\n"},
        {[&] { return CONTROL(zego_test_inject_debug_error)(-3, "fn\b\f\n\r", "\x01\x1f中文"); }, "onDebugError",
         "{\"errorCode\":-3,\"funcName\":\"fn\\b\\f\\n\\r\",\"info\":\"\\u0001\\u001F中文\"}\n"},
        {[&] { return CONTROL(zego_test_inject_api_called_result)(0, "\xff\xfe", "\xc3("); }, "onApiCalledResult",
         "{\"errorCode\":0,\"funcName\":\"\xff\xfe\",\"info\":\"\xc3(\"}\n"},  // not UTF-8: byte for byte
        {[&] { return CONTROL(zego_test_inject_engine_state)(1); }, "onEngineStateUpdate", "{\"ZegoEngineState\":1}\n"},
        {[&] { return CONTROL(zego_test_inject_room_state)("r1", 2, 0, ""); }, "onRoomStateUpdate",
         "{\"ZegoEngineState\":2,\"errorCode\":0,\"extendData\":\"\",\"roomID\":\"r1\"}\n"},
        {[&] { return CONTROL(zego_test_inject_room_extra_info_update)("r1", infos, 2); }, "onRoomStateUpdate",
         "{\"ZegoRoomExtraInfo\":[{\"key\":\"k1\",\"updateTime\":5,\"updateUser\":\"u1\",\"value\":\"v1\"},"
         "{\"key\":\"k2\",\"updateTime\":-2147483648,\"updateUser\":\"u2\",\"value\":\"v2\"}],\"roomID\":\"r1\"}\n"},
        {[&] { return CONTROL(zego_test_inject_room_extra_info_update)("r1", nullptr, 0); }, "onRoomStateUpdate",
         "{\"ZegoRoomExtraInfo\":null,\"roomID\":\"r1\"}\n"},
        {[&] { return CONTROL(zego_test_inject_room_user_update)("r1", 0, nullptr, 0); }, "onRoomUserUpdate",
         "{\"roomID\":\"r1\",\"updateType\":0,\"userList\":null}\n"},
        {[&] {
             // The array ends with this lambda, while the event may be delivered only afterwards;
             // a payload built from a kept pointer would read dead memory.
             const zego_user users[] = {u1, u2};
             return CONTROL(zego_test_inject_room_user_update)("r1", 1, users, 2);
         },
         "onRoomUserUpdate",
         "{\"roomID\":\"r1\",\"updateType\":1,\"userList\":[{\"userID\":\"u1\",\"userName\":\"n1\"},"
         "{\"userID\":\"u2\",\"userName\":\"名字\"}]}\n"},
        {[&] {
             // The extended data is JSON itself but is passed on as a string, so its quotes come
             // out escaped and it isn't nested as an object.
             const zego_stream streams[] = {s1, s2};
             return CONTROL(zego_test_inject_room_stream_update)("r1", 0, streams, 2, "{\"a\":1}");
         },
         "onRoomStreamUpdate",
         "{\"extendedData\":\"{\\\"a\\\":1}\",\"roomID\":\"r1\",\"streamList\":[{\"extraInfo\":\"x\",\"streamID\":\"s1\","
         "\"userID\":\"u1\",\"userName\":\"n1\"},{\"extraInfo\":\"\",\"streamID\":\"s2\",\"userID\":\"u2\","
         "\"userName\":\"名字\"}],\"updateType\":0}\n"},
        {[&] { return CONTROL(zego_test_inject_room_stream_update)("r1", 1, nullptr, 0, ""); }, "onRoomStreamUpdate",
         "{\"extendedData\":\"\",\"roomID\":\"r1\",\"streamList\":null,\"updateType\":1}\n"},
        {[&] { return CONTROL(zego_test_inject_room_stream_extra_info_update)("r1", &s1, 1); },
         "onRoomStreamExtraInfoUpdate",
         "{\"roomID\":\"r1\",\"streamList\":[{\"extraInfo\":\"x\",\"streamID\":\"s1\",\"userID\":\"u1\","
         "\"userName\":\"n1\"}]}\n"},
        {[&] { return CONTROL(zego_test_inject_room_stream_extra_info_update)("r1", nullptr, 0); },
         "onRoomStreamExtraInfoUpdate", "{\"roomID\":\"r1\",\"streamList\":null}\n"},
        {[&] { return CONTROL(zego_test_inject_publisher_state)("s1", 1, 1003002, "e"); }, "onPublisherStateUpdate",
         "{\"ZegoEngineState\":1,\"errorCode\":1003002,\"extendData\":\"e\",\"streamID\":\"s1\"}\n"},
        {[&] { return CONTROL(zego_test_inject_publisher_quality)("s1", &pq); }, "onPublisherQualityUpdate",
         "{\"audioSendBytes\":12.50,\"level\":1,\"packetLostRate\":0.50,\"rtt\":25,\"streamID\":\"s1\","
         "\"totalSendBytes\":1024.0}\n"},
        {[&] { return CONTROL(zego_test_inject_player_state)("s2", 2, 0, ""); }, "onPlayerStateUpdate",
         "{\"ZegoEngineState\":2,\"errorCode\":0,\"extendData\":\"\",\"streamID\":\"s2\"}\n"},
        {[&] { return CONTROL(zego_test_inject_player_quality)("s2", &lq); }, "onPlayerQualityUpdate",
         "{\"audioRecvBytes\":1.000000000000000e+300,\"level\":2,\"packetLostRate\":0.250,\"peerToPeerDelay\":40,"
         "\"peerToPeerPacketLostRate\":0.1250,\"rtt\":30,\"streamID\":\"s2\",\"totalRecvBytes\":3.0}\n"},
        {[&] { return CONTROL(zego_test_inject_captured_sound_level)(12.5f); }, "onCapturedSoundLevelUpdate",
         "12.500000"},
        {[&] { return CONTROL(zego_test_inject_remote_sound_levels)(levels, 3); }, "onRemoteSoundLevelUpdate",
         "[{\"soundLevel\":12.50,\"userId\":\"s9\"}]\n"},
        {[&] { return CONTROL(zego_test_inject_remote_sound_levels)(zeros, 2); }, "onRemoteSoundLevelUpdate",
         "null\n"},
        {[&] { return CONTROL(zego_test_inject_remote_sound_levels)(nullptr, 0); }, "onRemoteSoundLevelUpdate",
         "null\n"},
    };
    for (const auto& c : cases) {
        // The inner brackets are needed: c.name + " " would add two pointers and not compile,
        // while " " + c.payload gives a std::string first.
        SCOPED_TRACE(c.name + (" " + c.payload));
        ASSERT_EQ(c.inject(), 0);
        Settle();
        const auto events = Take();
        // Exactly one callback per injection, so an event that arrives twice or under two names
        // fails here.
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].name, c.name);
        EXPECT_EQ(events[0].payload, c.payload);
    }

    // Events the bridge leaves to the SDK's empty defaults reach nobody.
    ASSERT_EQ(CONTROL(zego_test_inject_room_online_user_count)("r1", 3), 0);
    Settle();
    EXPECT_TRUE(Take().empty());
#undef CONTROL
}

TEST_F(RtcBridgeTest, CapturedSoundLevelOnlyWhilePublishingAndAboveZero) {
    Init();
    auto inject = Engine<decltype(&zego_test_inject_captured_sound_level)>("zego_test_inject_captured_sound_level");
    // Injects a run of levels and returns the payloads that got through. It filters by name
    // because the login and publishing calls leave results of their own in the same list.
    auto levelsSent = [&](std::initializer_list<float> levels) {
        for (float l : levels) EXPECT_EQ(inject(l), 0);
        Settle();
        std::vector<std::string> payloads;
        for (const auto& e : Take()) {
            if (e.name == "onCapturedSoundLevelUpdate") payloads.push_back(e.payload);
        }
        return payloads;
    };
    // NaN compares false with every number, so it isn't above zero and must be dropped like 0 and
    // -3.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(levelsSent({12.5f}).empty()) << "not publishing yet";

    ASSERT_EQ(loginRoom("r1", "u1", "t"), 1);
    ASSERT_EQ(startPublishingStream("s0", 0), 1);
    ASSERT_EQ(startPublishingStream("s1", 1), 1);
    // Six levels go in and three come out, each with six decimals. 0.001 shows that the limit is
    // zero itself and not a rounded value.
    EXPECT_EQ(levelsSent({12.5f, 0.0f, -3.0f, nan, 37.5f, 0.001f}),
              (std::vector<std::string>{"12.500000", "37.500000", "0.001000"}));

    // Stopping channel 1 clears the flag although channel 0 still publishes.
    ASSERT_EQ(stopPublishingStream(1), 1);
    EXPECT_TRUE(levelsSent({12.5f}).empty());
    ASSERT_EQ(startPublishingStream("s1", 1), 1);
    EXPECT_EQ(levelsSent({61.25f}), (std::vector<std::string>{"61.250000"}));

    // The flag outlives the engine: a new engine's levels pass while it is still set.
    ASSERT_EQ(ZegoUnInit(), 1);
    Init();
    EXPECT_EQ(levelsSent({3.0f}), (std::vector<std::string>{"3.000000"}));
}

// ---- threads -----------------------------------------------------------------------

TEST_F(RtcBridgeTest, EventsArriveOnTheMessageThreadOneAtATime) {
    // The thresholds further down need a stream of quality records, so the interval is set before
    // the streams start.
    SetQualityInterval(40);
    g_delayMs = 2;  // widens the window in which an overlap would show
    Init();
    ASSERT_EQ(loginRoom("r1", "u1", "t"), 1);
    ASSERT_EQ(startPublishingStream("s1", 0), 1);
    ASSERT_EQ(startPlayingStream("r1-resident", "a", "b"), 1);
    ASSERT_EQ(startSoundLevelMonitor(1, 100), 1);
    // Exports from several client threads at once while events flow.
    std::vector<std::thread> clients;
    // Four threads with 20 rounds each give 80 muteSpeaker calls, every one with its own result
    // event, competing with the timed records.
    for (int i = 0; i < 4; ++i) {
        clients.emplace_back([&] {
            for (int k = 0; k < 20; ++k) {
                muteSpeaker(k & 1);
                isMicrophoneMuted();
            }
        });
    }
    for (auto& t : clients) t.join();
    // The monitor and quality records run at their intervals meanwhile.
    EXPECT_TRUE(testsupport::WaitUntil(
        [] {
            // Polls with Count, which takes nothing, so all events are still there for the thread
            // check below.
            return Count("onCapturedSoundLevelUpdate") >= 3 && Count("onRemoteSoundLevelUpdate") >= 4 &&
                   Count("onPublisherQualityUpdate") >= 5 && Count("onPlayerQualityUpdate") >= 5;
        },
        20000));
    Settle();
    g_delayMs = 0;

    const auto events = Take();
    // Asked of the engine itself, so the thread numbers recorded in the callbacks are compared
    // with an independent source.
    const DWORD messageThread = MessageThreadId();
    ASSERT_NE(messageThread, 0u);
    EXPECT_NE(messageThread, ::GetCurrentThreadId());
    // The floor adds up from what must have arrived: 80 results of muteSpeaker, 17 timed records
    // from the wait above and the 5 events of the login make 102, before the results of publishing
    // and playing.
    EXPECT_GT(events.size(), 100u);
    int captured = 0, remote = 0, publishQuality = 0, playQuality = 0;
    for (const auto& e : events) {
        EXPECT_EQ(e.thread, messageThread) << e.name;
        captured += e.name == "onCapturedSoundLevelUpdate";
        remote += e.name == "onRemoteSoundLevelUpdate";
        publishQuality += e.name == "onPublisherQualityUpdate";
        playQuality += e.name == "onPlayerQualityUpdate";
    }
    EXPECT_FALSE(g_overlapped.load());
    // The simulated monitor and quality records ran at their intervals.
    EXPECT_GE(captured, 3);
    EXPECT_GE(remote, 4);
    EXPECT_GE(publishQuality, 5);
    EXPECT_GE(playQuality, 5);
}

TEST_F(RtcBridgeTest, AfterZegoUnInitPostedEventsArriveAndNoNewOnesAreRaised) {
    Init();
    auto inject = Engine<decltype(&zego_test_inject_engine_state)>("zego_test_inject_engine_state");
    // The helper's ASSERTs return from the helper only. This macro ends the test if one of them
    // failed, as the rest makes sense only with events waiting.
    ASSERT_NO_FATAL_FAILURE(HoldThreeEngineStates());
    ASSERT_EQ(startSoundLevelMonitor(1, 100), 1);
    // Called while the message thread still sits in the client's callback with two events queued
    // behind it. No new engine follows here, so the handler keeps its turn;
    // EventsQueuedForAReleasedHandlerAreNotDelivered covers the other case.
    ASSERT_EQ(ZegoUnInit(), 1);
    EXPECT_EQ(inject(1), -1);  // no engine: nothing more is raised
    ReleaseHold();
    auto events = Take();
    // The three posted engine states came; the monitor's result may come, its levels not.
    std::vector<std::string> states;
    for (const auto& e : events) {
        EXPECT_NE(e.name, "onRemoteSoundLevelUpdate");
        if (e.name == "onEngineStateUpdate") states.push_back(e.payload);
    }
    // All three states in the order of their injection, including the two that were still queued
    // when the engine was destroyed.
    EXPECT_EQ(states, (std::vector<std::string>{"{\"ZegoEngineState\":0}\n", "{\"ZegoEngineState\":1}\n",
                                                "{\"ZegoEngineState\":0}\n"}));
    // Bounded by time only: four of the stopped monitor's intervals pass with nothing raised.
    ::Sleep(400);
    Settle();
    EXPECT_TRUE(Take().empty());
}

TEST_F(RtcBridgeTest, TheCallbackMayCallExportsWhileAnEventIsDelivered) {
    Init();
    // Progress of the scene played inside the callback: 0 waits for the room's user list, 1 for
    // the result of the mute, 2 means the engine was destroyed from within the callback.
    std::atomic<int> step{0};
    int32_t muted = 0, uninit = 0;
    // Runs on the message thread in the middle of a delivery. A lock held by the bridge while it
    // calls the client would block or fail here. The lambda refers to locals of this test, so it
    // is cleared before they go.
    g_gate = [&](const char* name) {
        // The client reacts to the room being joined from inside its callback.
        if (std::string(name) == "onRoomUserUpdate" && step == 0) {
            // Moved on before the export is called, so a further onRoomUserUpdate can't start the
            // scene a second time.
            step = 1;
            muted = muteMicrophone(1);
        } else if (std::string(name) == "onApiCalledResult" && step == 1 && isMicrophoneMuted()) {
            // The query in the condition must already see the mute, and it too is called from
            // inside the callback.
            step = 2;
            uninit = ZegoUnInit();
        }
    };
    ASSERT_EQ(loginRoom("r1", "u1", "t"), 1);
    Settle();
    // The second wait is not a slip: the mute's result is raised only while a login event is being
    // delivered, so it may be queued behind the point the first Settle waits for.
    Settle();
    g_gate = nullptr;
    EXPECT_EQ(step.load(), 2);
    EXPECT_EQ(muted, 1);
    EXPECT_EQ(uninit, 1);
    EXPECT_EQ(loginRoom("r1", "u1", "t"), -1);  // the engine is gone
}

TEST_F(RtcBridgeTest, SetCallBackTwiceSendsToTheSecondOnly) {
    Init();
    EventCallback second = &OnEventSecond;
    SetCallBack(&second);
    second = nullptr;  // the bridge read the pointer during the call
    ASSERT_EQ(muteMicrophone(1), 1);
    Settle();
    EXPECT_TRUE(Take().empty());
    // The second receiver's vector is not emptied by TearDown, so it is taken here.
    const auto events = Take(g_second);
    ASSERT_EQ(events.size(), 1u);
    // Results of the bridge's operations carry the full C++ name of the method, whereas the
    // engine's creation reports plain createEngine.
    EXPECT_EQ(events[0].payload,
              "{\"errorCode\":0,\"funcName\":\"ZEGO::EXPRESS::ZegoExpressEngineBridge::muteMicrophone\","
              "\"info\":\"succeeded\"}\n");
}

// ---- careless callers: null pointers --------------------------------------------

TEST_F(RtcBridgeTest, NullTextsAreRefusedBeforeAnythingReachesTheEngine) {
    // One row per pointer parameter of every export that takes texts; the other texts are
    // valid. Void exports give 0 here.
    struct Row {
        const char* what;
        std::function<int32_t()> call;
    };
    const char* n = nullptr;
    // A text that may be null in one export is still refused in another's place by its own row, so
    // a new text parameter needs a new row here.
    const std::vector<Row> rows = {
        {"setLogFile(path)", [&] { setLogFile(n); return 0; }},
        {"ZegoInit(credential)", [&] { return ZegoInit(1, n, 0); }},
        {"setEngineConfig(config)", [&] { return setEngineConfig(n); }},
        {"loginRoom(roomId)", [&] { return loginRoom(n, "u1", "t"); }},
        {"loginRoom(userId)", [&] { return loginRoom("r1", n, "t"); }},
        {"loginRoom(token)", [&] { return loginRoom("r1", "u1", n); }},
        {"logoutRoom(roomId)", [&] { return logoutRoom(n); }},
        {"switchRoom(fromRoomId)", [&] { return switchRoom(n, "r2", "u1", "t"); }},
        {"switchRoom(toRoomId)", [&] { return switchRoom("r1", n, "u1", "t"); }},
        {"switchRoom(userId)", [&] { return switchRoom("r1", "r2", n, "t"); }},
        {"switchRoom(token)", [&] { return switchRoom("r1", "r2", "u1", n); }},
        {"loginMultiRoom(roomId)", [&] { return loginMultiRoom(n, "u1", "t"); }},
        {"loginMultiRoom(userId)", [&] { return loginMultiRoom("r2", n, "t"); }},
        {"loginMultiRoom(token)", [&] { return loginMultiRoom("r2", "u1", n); }},
        {"startPublishingStream(streamId)", [&] { return startPublishingStream(n, 0); }},
        {"startPlayingStream(streamId)", [&] { return startPlayingStream(n, "a", "b"); }},
        {"startPlayingStream(second text)", [&] { return startPlayingStream("r1-resident", n, "b"); }},
        {"startPlayingStream(third text)", [&] { return startPlayingStream("r1-resident", "a", n); }},
        {"stopPlayingStream(streamId)", [&] { return stopPlayingStream(n); }},
    };
    auto inject = Engine<decltype(&zego_test_inject_captured_sound_level)>("zego_test_inject_captured_sound_level");
    // Run in two states because -1 is ambiguous without an engine: there each export refuses
    // anyway. With an engine and a joined room, only the null text is left as the reason.
    auto check = [&](const char* when) {
        for (const auto& row : rows) {
            SCOPED_TRACE(std::string(when) + ": " + row.what);
            const int32_t result = row.call();
            // The row for setLogFile returns the lambda's own 0, which says nothing; for it the
            // empty call log is the evidence.
            if (std::string(row.what) != "setLogFile(path)") {
                EXPECT_EQ(result, -1);
            }
            Settle();
            EXPECT_EQ(CallLog(), "") << "nothing reaches the engine";
            // A refusal for a null text is told by the return value alone, without a result event
            // or debug error.
            EXPECT_TRUE(Take().empty());
        }
    };
    check("no engine");

    Init();
    ASSERT_EQ(loginRoom("r1", "u1", "t"), 1);
    Settle();
    // The login's own call and events must be cleared, as the rows compare with an empty log and
    // an empty list.
    CallLog();
    Take();
    check("with an engine");
    // The refused publish did not set the publishing flag: a captured level reaches nobody.
    ASSERT_EQ(inject(12.5f), 0);
    Settle();
    EXPECT_TRUE(Take().empty());
    // The engine goes on working.
    EXPECT_EQ(logoutRoom("r1"), 1);
    EXPECT_EQ(CallLog(), "logout_room r1\n");
}

TEST_F(RtcBridgeTest, SetCallBackWithNullMeansNoCallback) {
    Init();
    // Two ways to give no callback: a null address and the address of a null pointer. Both must be
    // accepted, and the first must not be read through.
    for (bool nullAddress : {true, false}) {
        SCOPED_TRACE(nullAddress ? "SetCallBack(NULL)" : "SetCallBack(&null)");
        EventCallback none = nullptr;
        SetCallBack(nullAddress ? nullptr : &none);
        // The operation itself succeeds without a listener; only its report is lost.
        ASSERT_EQ(muteMicrophone(1), 1);  // its result has no one to go to
        Settle();
        EXPECT_TRUE(Take().empty());

        EventCallback cb = &OnEvent;  // a callback set again receives again
        SetCallBack(&cb);
        ASSERT_EQ(muteMicrophone(0), 1);
        Settle();
        // Just one event: the result raised while no callback was set is not kept and handed over
        // later.
        EXPECT_EQ(Names(Take()), (std::vector<std::string>{"onApiCalledResult"}));
    }
}

// ---- number formats ----------------------------------------------------------------

// The client may switch the C runtime to a locale with a decimal comma; the shared C
// runtime's locale is process-wide, so the bridge's printf would follow it.
TEST_F(RtcBridgeTest, CapturedSoundLevelIsWrittenWithAPointWhateverTheLocale) {
    const char* chosen = nullptr;
    // Locale names differ between C runtimes and installed languages. setlocale gives null for a
    // name it doesn't know and leaves the locale as it was, so the names are tried in turn, and
    // the decimal character decides.
    for (const char* name : {"German_Germany.1252", "de-DE", "German", "French_France.1252", "fr-FR"}) {
        if (std::setlocale(LC_ALL, name) && std::localeconv()->decimal_point[0] == ',') {
            chosen = name;
            break;
        }
    }
    ASSERT_NE(chosen, nullptr) << "no decimal-comma locale available";
    char printed[32];
    // Proves that the locale really took hold. If printf still wrote a point here, the payload
    // checks below would pass without showing anything.
    std::snprintf(printed, sizeof printed, "%.6f", 12.5);
    EXPECT_STREQ(printed, "12,500000") << chosen << ": printf follows the locale here";

    Init();
    ASSERT_EQ(loginRoom("r1", "u1", "t"), 1);
    ASSERT_EQ(startPublishingStream("s1", 0), 1);
    Settle();
    Take();
    auto inject = Engine<decltype(&zego_test_inject_captured_sound_level)>("zego_test_inject_captured_sound_level");
    const zego_publish_stream_quality pq{25, 0.5, 1, 1024.0, 12.5};
    ASSERT_EQ(inject(12.5f), 0);
    // The stream name s9 differs from the published s1, so this record can be told from those the
    // simulated service raises itself.
    ASSERT_EQ(Engine<decltype(&zego_test_inject_publisher_quality)>("zego_test_inject_publisher_quality")("s9", &pq), 0);
    // Everything must be delivered while the comma locale is still in force, since payloads are
    // written on the way to the callback. Only then is the locale set back.
    Settle();
    std::setlocale(LC_ALL, "C");
    std::vector<std::string> payloads;  // the injected two (the service's own records name s1)
    for (const auto& e : Take()) {
        if (e.name == "onCapturedSoundLevelUpdate" || e.payload.find("\"s9\"") != std::string::npos)
            payloads.push_back(e.payload);
    }
    EXPECT_EQ(payloads, (std::vector<std::string>{
                            "12.500000",
                            "{\"audioSendBytes\":12.50,\"level\":1,\"packetLostRate\":0.50,\"rtt\":25,"
                            "\"streamID\":\"s9\",\"totalSendBytes\":1024.0}\n"}));
}

// ---- handlers released before their events' turn ----------------------------------

TEST_F(RtcBridgeTest, EventsQueuedForAReleasedHandlerAreNotDelivered) {
    Init();
    auto inject = Engine<decltype(&zego_test_inject_engine_state)>("zego_test_inject_engine_state");
    ASSERT_NO_FATAL_FAILURE(HoldThreeEngineStates());
    // A new engine hands the SDK a new event handler; the old one is released.
    ASSERT_EQ(ZegoUnInit(), 1);
    // This is the step that releases the old handler. Without it the two queued states would still
    // be delivered, as AfterZegoUnInitPostedEventsArriveAndNoNewOnesAreRaised shows.
    ASSERT_EQ(ZegoInit(1234567, testcred::kValid, 1), 1);
    ReleaseHold();
    const auto events = Take();
    // The held event was already in the callback; the two behind it were dropped. The new
    // engine's own creation result still arrives (the result handler stayed).
    ASSERT_EQ(Names(events), (std::vector<std::string>{"onEngineStateUpdate", "onApiCalledResult"}));
    // State 0 is the first of the injected 0, 1, 0, the one already in the callback when the
    // engine was replaced.
    EXPECT_EQ(events[0].payload, "{\"ZegoEngineState\":0}\n");
    EXPECT_EQ(events[1].payload, "{\"errorCode\":0,\"funcName\":\"createEngine\",\"info\":\"succeeded\"}\n");
    // The new handler receives.
    ASSERT_EQ(inject(1), 0);
    Settle();
    EXPECT_EQ(Names(Take()), (std::vector<std::string>{"onEngineStateUpdate"}));
}

// ---- rooms, streams and devices over the simulated service ------------------------

TEST_F(RtcBridgeTest, RoomExportsPassTheirValuesThrough) {
    Init();
    CallLog();
    EXPECT_EQ(loginRoom("r1", "u1", "tok"), 1);
    // The user passed here and to loginMultiRoom is not used: the log shows u1 from the first
    // login in both lines. The ID also serves as the name, hence u1/u1.
    EXPECT_EQ(switchRoom("r1", "r2", "someone-else", "tok2"), 1);
    EXPECT_EQ(loginMultiRoom("r3", "ignored", "tok3"), 1);
    EXPECT_EQ(logoutRoom("r3"), 1);
    // Read without Settle: the engine logs a call while it is made, and only the events come
    // later.
    EXPECT_EQ(CallLog(),
              "login_room r1 user=u1/u1 max=0 notify=0 token=tok\n"
              "switch_room r1 -> r2 user=u1/u1 token=tok2\n"
              "login_multi_room r3 user=u1/u1 token=tok3\n"
              "logout_room r3\n");
    Settle();
    std::vector<std::string> roomStates;
    for (const auto& e : Take())
        if (e.name == "onRoomStateUpdate") roomStates.push_back(e.payload);
    // Builds the payload expected for one room state. The extended data is the two-character text
    // {} in quotes, not an empty object.
    const auto state = [](const char* room, int s) {
        return "{\"ZegoEngineState\":" + std::to_string(s) + ",\"errorCode\":0,\"extendData\":\"{}\",\"roomID\":\"" +
               room + "\"}\n";
    };
    EXPECT_EQ(roomStates, (std::vector<std::string>{state("r1", 1), state("r1", 2), state("r1", 0), state("r2", 1),
                                                    state("r2", 2), state("r3", 1), state("r3", 2), state("r3", 0)}))
        << "switch leaves r1 (state 0 for r1)";
}

TEST_F(RtcBridgeTest, StreamExportsPassTheirValuesThrough) {
    Init();
    ASSERT_EQ(loginRoom("r1", "u1", "t"), 1);
    Settle();
    Take();
    CallLog();
    EXPECT_EQ(startPublishingStream("s1", 1), 1);
    EXPECT_EQ(mutePublishStreamAudio(1, 1), 1);
    EXPECT_EQ(mutePublishStreamAudio(0x100, 2), 1);  // any non-zero 32-bit value is true
    EXPECT_EQ(mutePublishStreamAudio(0, 3), 1);
    EXPECT_EQ(stopPublishingStream(1), 1);
    // The return value says only that the request was handed on. The error for channel 9 comes as
    // an event and appears in the results below as 1003002.
    EXPECT_EQ(stopPublishingStream(9), 1);  // the engine judges the channel
    EXPECT_EQ(startPlayingStream("r1-resident", "a", "b"), 1);
    EXPECT_EQ(stopPlayingStream("r1-resident"), 1);
    EXPECT_EQ(stopPlayingStream("never-played"), 1);
    EXPECT_EQ(CallLog(),
              "start_publishing s1 channel=1\n"
              "mute_publish_audio 1 channel=1\n"
              "mute_publish_audio 1 channel=2\n"
              "mute_publish_audio 0 channel=3\n"
              "stop_publishing channel=1\n"
              "stop_publishing channel=9\n"
              "start_playing r1-resident no_view\n"
              "stop_playing r1-resident\n"
              "stop_playing never-played\n");
    Settle();
    std::vector<std::string> results;
    for (const auto& e : Take()) {
        if (e.name != "onApiCalledResult") continue;
        // 8 is the length of "Bridge::", so at points to the first letter of the method name. A
        // payload shrinks to its text up to the first comma plus that name, such as {"errorCode":0
        // startPublishingStream.
        const size_t at = e.payload.find("Bridge::") + 8;
        results.push_back(e.payload.substr(0, e.payload.find(',')) + " " +
                          e.payload.substr(at, e.payload.find('"', at) - at));
    }
    // Nine calls, nine results, in call order. Stopping a stream that was never played counts as
    // success.
    EXPECT_EQ(results, (std::vector<std::string>{
                           "{\"errorCode\":0 startPublishingStream", "{\"errorCode\":0 mutePublishStreamAudio",
                           "{\"errorCode\":0 mutePublishStreamAudio", "{\"errorCode\":0 mutePublishStreamAudio",
                           "{\"errorCode\":0 stopPublishingStream", "{\"errorCode\":1003002 stopPublishingStream",
                           "{\"errorCode\":0 startPlayingStream", "{\"errorCode\":0 stopPlayingStream",
                           "{\"errorCode\":0 stopPlayingStream"}));
}

TEST_F(RtcBridgeTest, RefusedRequestsStillReturnOneAndReportErrors) {
    Init();
    EXPECT_EQ(loginRoom("r1", "u1", "refused-token"), 1);
    EXPECT_EQ(startPublishingStream("s1", 9), 1);  // invalid channel
    Settle();
    const auto events = Take();
    // A refused login gives a single room state with the error, and no user or stream list follows
    // it.
    ASSERT_EQ(Names(events), (std::vector<std::string>{"onApiCalledResult", "onDebugError", "onRoomStateUpdate",
                                                       "onApiCalledResult", "onDebugError"}));
    EXPECT_EQ(events[2].payload,
              "{\"ZegoEngineState\":0,\"errorCode\":1002033,\"extendData\":\"{}\",\"roomID\":\"r1\"}\n");
    EXPECT_NE(events[3].payload.find("\"errorCode\":1003002"), std::string::npos);

    // enable_debug_error_always=true raises the debug error after successes too.
    ASSERT_EQ(setEngineConfig("[{\"key\":\"enable_debug_error_always\",\"value\":true}]"), 1);
    Settle();
    Take();
    ASSERT_EQ(muteSpeaker(1), 1);
    Settle();
    const auto always = Take();
    ASSERT_EQ(Names(always), (std::vector<std::string>{"onApiCalledResult", "onDebugError"}));
    EXPECT_EQ(always[1].payload, always[0].payload);
    // One process runs all tests, so the extra debug errors are switched off again; otherwise they
    // would upset later checks that count events.
    ASSERT_EQ(setEngineConfig("[]"), 1);
}

TEST_F(RtcBridgeTest, AudioAndDeviceExportsReachTheEngineInOrder) {
    Init();
    CallLog();
    Take();
    // The client gives bitrate, channels and codec; channel 0 in the log is added by the bridge.
    EXPECT_EQ(setAudioConfig(96, 2, 3), 1);
    EXPECT_EQ(setAudioCaptureStereoMode(2), 1);
    EXPECT_EQ(SetEffect(1, 0, 0x100, 1), 1);  // flags: any non-zero 32-bit value is true
    // Differs from SetEffect, where 0x100 counts as true: here the lowest byte alone decides, and
    // that of 0x100 is 0.
    EXPECT_EQ(startSoundLevelMonitor(0x100, 500), 1);  // lowest byte 0: stop, interval ignored
    EXPECT_EQ(startSoundLevelMonitor(1, 200), 1);
    EXPECT_EQ(muteMicrophone(2), 1);
    EXPECT_TRUE(isMicrophoneMuted());
    EXPECT_FALSE(isSpeakerMuted());
    // The client names only the kind of device, so the bridge asks the engine for the default
    // device of that kind first. Each volume call therefore leaves two lines in the log.
    EXPECT_EQ(setAudioDeviceVolume(1, 35), 1);
    EXPECT_EQ(getAudioDeviceVolume(1), 35);
    // Still the simulated microphone's own value: setting the speaker to 35 must not touch it.
    EXPECT_EQ(getAudioDeviceVolume(0), 80);
    EXPECT_EQ(getAudioDeviceVolume(7), -1);  // the engine's own answer for an unknown type
    EXPECT_EQ(startPlayingStream("s5", "view", "extra"), 1);
    EXPECT_EQ(CallLog(),
              "set_audio_config bitrate=96 channels=2 codec=3 channel=0\n"
              "set_stereo_mode 2\n"
              "enable_aec 1\nenable_agc 0\nenable_ans 1\nenable_transient_ans 1\n"
              "stop_sound_level_monitor\n"
              "start_sound_level_monitor 200\n"
              "mute_microphone 1\n"
              "get_default_audio_device 1\n"
              "set_audio_device_volume 1 torvia-default-speaker 35\n"
              "get_default_audio_device 1\n"
              "get_audio_device_volume 1 torvia-default-speaker\n"
              "get_default_audio_device 0\n"
              "get_audio_device_volume 0 torvia-default-microphone\n"
              "get_default_audio_device 7\n"
              "get_audio_device_volume 7 \n"
              "start_playing s5 no_view\n");
    // Stops the monitor so that it raises no more levels during the wait.
    ASSERT_EQ(startSoundLevelMonitor(0, 200), 1);
    Settle();
    std::vector<std::string> effects;
    for (const auto& e : Take()) {
        // Cuts the bare method name out of the payload: it starts two characters after "::enable"
        // was found, past the colons, and ends before the quote that closes funcName. One
        // SetEffect call must yield four such results, in the order AEC, AGC, ANS, transient ANS.
        if (e.name == "onApiCalledResult" && e.payload.find("::enable") != std::string::npos)
            effects.push_back(e.payload.substr(e.payload.find("::enable") + 2, e.payload.find("\",\"info") - e.payload.find("::enable") - 2));
    }
    EXPECT_EQ(effects, (std::vector<std::string>{"enableAEC", "enableAGC", "enableANS", "enableTransientANS"}));
}

// ---- configuration ---------------------------------------------------------------

TEST_F(RtcBridgeTest, SetEngineConfigHandsTheSdkTheJoinedMap) {
    // The bridge joins the pairs to key=value; in key order, with a later duplicate replacing an
    // earlier one. Strings and booleans keep their value, while a number or a missing value leaves
    // it empty. Entries that aren't objects are skipped. Members of an outer object are visited in
    // key order, so "from b" wins over "from a" although b is written first.
    struct Case {
        std::string json;
        int32_t result;
        const char* handedOver;  // nullptr: nothing reached the SDK
    } cases[] = {
        {"[]", 1, "set_engine_config advanced=\n"},
        {"{", -1, nullptr},
        {"", -1, nullptr},
        {R"([{"key":"a","value":"1"},{"key":"a","value":"2"}])", 1, "set_engine_config advanced=a=2;\n"},
        {R"([{"key":"t","value":true},{"key":"f","value":false},{"key":"n","value":5},{"key":"z"}])", 1,
         "set_engine_config advanced=f=false;n=;t=true;z=;\n"},
        {R"({"ignored":{"key":"k","value":"v"}})", 1, "set_engine_config advanced=k=v;\n"},
        {R"({"b":{"key":"x","value":"from b"},"a":{"key":"x","value":"from a"}})", 1,
         "set_engine_config advanced=x=from b;\n"},
        {"// the client's comment\n[{\"key\":\"c\",\"value\":\"d\"}]", 1, "set_engine_config advanced=c=d;\n"},
        {R"([1,"s",[],{"key":"k","value":"v"}])", 1, "set_engine_config advanced=k=v;\n"},
        {"\"just a string\"", 1, "set_engine_config advanced=\n"},
        {std::string(5000, '[') + std::string(5000, ']'), -1, nullptr},  // the reader's depth limit throws
        // A key or value that would change the joined text's meaning is refused whole.
        {R"([{"key":"a","value":"1\u0000"},{"key":"b","value":"2"}])", -1, nullptr},  // would cut b off
        {R"([{"key":"a\u0000x","value":"1"}])", -1, nullptr},
        {R"([{"key":"a","value":"1;enable_debug_error_always=true"}])", -1, nullptr},  // would add a pair
        {R"([{"key":"a;b","value":"1"}])", -1, nullptr},
        {R"([{"key":"a=b","value":"1"}])", -1, nullptr},
        {R"([{"key":"a","value":"x=y"}])", -1, nullptr},
    };
    // No engine is created in this test: the configuration is accepted before ZegoInit.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json.substr(0, 80));
        EXPECT_EQ(setEngineConfig(c.json.c_str()), c.result);
        // An empty log is expected for refused rows, so a rejected text must not reach the SDK
        // even in part.
        EXPECT_EQ(CallLog(), c.handedOver ? c.handedOver : "");
    }
}

TEST_F(RtcBridgeTest, SetEngineConfigReturnsOneWhenTheEngineItselfFails) {
    // -1 is only for what the bridge refuses; the engine's own failure arrives as events,
    // as for every engine operation.
    auto setError = Engine<decltype(&zego_test_set_engine_config_error)>("zego_test_set_engine_config_error");
    setError(1001099);
    // Kept in a variable so that the forced error is removed before any check, whatever the
    // outcome.
    const int32_t result = setEngineConfig(R"([{"key":"k","value":"v"}])");
    setError(0);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(CallLog(), "set_engine_config failed\n");
    Settle();
    const auto events = Take();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].name, "onApiCalledResult");
    EXPECT_NE(events[0].payload.find("\"errorCode\":1001099"), std::string::npos) << events[0].payload;
}

TEST_F(RtcBridgeTest, FixedFieldsOf512BytesRefuseWhatDoesNotFit) {
    // "k=" + value + ";" of 511 bytes fits with its NUL; one more byte is refused whole.
    const std::string fits(511 - 3, 'v'), tooLong(512 - 3, 'v');
    const std::string json = R"([{"key":"k","value":")";
    EXPECT_EQ(setEngineConfig((json + fits + "\"}]").c_str()), 1);
    EXPECT_EQ(CallLog(), "set_engine_config advanced=k=" + fits + ";\n");
    EXPECT_EQ(setEngineConfig((json + tooLong + "\"}]").c_str()), -1);
    EXPECT_EQ(CallLog(), "");

    // The prefix has 8 characters, since each doubled backslash is one, so 503 letters more make
    // 511.
    const std::string path511 = "C:\\logs\\" + std::string(511 - 8, 'p');
    setLogFile(path511.c_str());
    EXPECT_EQ(CallLog(), "set_log_config path=" + path511 + " size=5242880\n");
    // One character more needs 513 bytes with the NUL. setLogFile returns nothing, so the empty
    // log below is the only sign that both paths were refused and not cut short.
    setLogFile((path511 + "q").c_str());
    setLogFile(std::string(100000, 'x').c_str());
    EXPECT_EQ(CallLog(), "");
    // The engine itself refuses a field with no terminating zero inside its 512 bytes.
    zego_engine_config raw{};
    // Fills the field to its last byte, leaving no room for a zero. The structure goes straight to
    // the engine, past the bridge's own length check.
    std::memset(raw.advanced_config, 'x', sizeof raw.advanced_config);
    EXPECT_EQ(Engine<decltype(&zego_express_set_engine_config)>("zego_express_set_engine_config")(&raw),
              ZEGO_ERR_CONFIG_TOO_LONG);
    zego_log_config rawLog{};
    std::memset(rawLog.log_path, 'p', sizeof rawLog.log_path);
    EXPECT_EQ(Engine<decltype(&zego_express_set_log_config)>("zego_express_set_log_config")(&rawLog),
              ZEGO_ERR_CONFIG_TOO_LONG);
    EXPECT_EQ(CallLog(), "set_engine_config refused\nset_log_config refused\n");

    // A refused path must not spoil the next one that fits.
    setLogFile("C:\\logs\\torvia");
    EXPECT_EQ(CallLog(), "set_log_config path=C:\\logs\\torvia size=5242880\n");
}

}  // namespace
