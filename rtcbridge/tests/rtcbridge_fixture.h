#pragma once
// rtcbridge.dll loaded by file name like the client, over the engine SDK stand-in. The
// stand-in's test control (exported by ZegoExpressEngine.dll, not by the bridge) injects
// engine events with chosen values, reads the calls the engine received, and waits until
// everything raised has been delivered.
//
// The fixture every test file of rtcbridge_test shares: the client's callback and what it
// received (one record for the process), and the bridge's and the stand-in's exports.

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "enginesdk/engine_test_control.h"
#include "rtcbridge_test_credentials.h"
#include "testsupport/library.h"
#include "testsupport/wait.h"
#include "wincore/unique_resource.h"

namespace rtcbridge_test {

// ---- what the client's callback received -----------------------------------------

struct Event {
    std::string name;
    std::string payload;
    DWORD thread;
};

inline std::mutex g_mutex;
inline std::vector<Event> g_events;
inline std::vector<Event> g_second;  // the second callback's events
inline std::atomic<int> g_inside{0};
inline std::atomic<bool> g_overlapped{false};
inline std::atomic<int> g_delayMs{0};
inline std::function<void(const char*)> g_gate;  // set by a test that holds the message thread

inline void Record(std::vector<Event>& into, const char* name, int32_t reserved, const char* payload) {
    if (g_inside.fetch_add(1) != 0) g_overlapped = true;
    EXPECT_EQ(reserved, 0);
    if (g_gate) g_gate(name);
    {
        std::lock_guard<std::mutex> guard(g_mutex);
        into.push_back({name, payload, ::GetCurrentThreadId()});
    }
    if (const int ms = g_delayMs.load()) ::Sleep(ms);
    g_inside.fetch_sub(1);
}

inline void __cdecl OnEvent(const char* name, int32_t reserved, const char* payload) {
    Record(g_events, name, reserved, payload);
}
inline void __cdecl OnEventSecond(const char* name, int32_t reserved, const char* payload) {
    Record(g_second, name, reserved, payload);
}

inline std::vector<Event> Take(std::vector<Event>& from = g_events) {
    std::lock_guard<std::mutex> guard(g_mutex);
    std::vector<Event> out;
    out.swap(from);
    return out;
}

// How many events of this name arrived so far (nothing is taken).
inline int Count(const char* name) {
    std::lock_guard<std::mutex> guard(g_mutex);
    int n = 0;
    for (const auto& e : g_events) n += e.name == name;
    return n;
}

inline std::vector<std::string> Names(const std::vector<Event>& events) {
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

    void SetUp() override {
        auto& lib = Lib();
        InitDLL = lib.Get<void (*)()>("InitDLL");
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

        EventCallback cb = &OnEvent;
        SetCallBack(&cb);
    }

    void TearDown() override {
        if (m_release) ReleaseHold();
        g_gate = nullptr;
        ZegoUnInit();
        Flush(5000);
        Take();
        CallLog();  // the tear-down's own engine calls, not the next test's (one process runs them all)
    }

    void Init() {
        ASSERT_EQ(ZegoInit(1234567, testcred::kValid, 1), 1);
        Settle();
        Take();  // the creation's own result
        CallLog();
    }

    // Waits until everything raised so far has reached the callback.
    void Settle() { ASSERT_EQ(Flush(10000), 1); }

    // Injects the engine states 0, 1, 0 and holds the message thread inside the callback
    // of the first until ReleaseHold; returns once the other two wait behind it.
    void HoldThreeEngineStates() {
        m_release.reset(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
        m_held = false;
        g_gate = [this](const char*) {
            if (!m_held.exchange(true)) ::WaitForSingleObject(m_release.get(), 10000);
        };
        auto inject = Engine<decltype(&zego_test_inject_engine_state)>("zego_test_inject_engine_state");
        ASSERT_EQ(inject(0), 0);
        ASSERT_EQ(inject(1), 0);
        ASSERT_EQ(inject(0), 0);
        ASSERT_TRUE(testsupport::WaitUntil([&] { return m_held.load(); }));
        ASSERT_TRUE(testsupport::WaitUntil([&] { return QueuedMessages() >= 2; }));
    }

    // Lets the held event finish and waits until everything queued has been delivered.
    void ReleaseHold() {
        ::SetEvent(m_release.get());
        Settle();
        g_gate = nullptr;
        m_release.reset();
    }

    wincore::UniqueHandle m_release;
    std::atomic<bool> m_held{false};

    std::string CallLog() {
        std::string text(TakeCallLog(nullptr, 0) + 1, '\0');
        text.resize(TakeCallLog(text.data(), static_cast<uint32_t>(text.size())));
        return text;
    }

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

}  // namespace rtcbridge_test
