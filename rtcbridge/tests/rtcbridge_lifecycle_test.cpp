// The bridge's frame: the engine's life cycle, the no-engine rule, and careless callers
// (null texts, a null callback).

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "rtcbridge_fixture.h"

namespace rtcbridge_test {
namespace {

// ---- the frame: life cycle and the no-engine rule ---------------------------------

TEST_F(RtcBridgeTest, EveryEngineExportRefusesWithoutAnEngineAndCallsNothing) {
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
        EXPECT_FALSE(isMicrophoneMuted());
        EXPECT_FALSE(isSpeakerMuted());
        EXPECT_EQ(setAudioDeviceVolume(0, 50), -1);
        EXPECT_EQ(getAudioDeviceVolume(0), -1);
        EXPECT_EQ(SetLogPath(), -1);
        EXPECT_EQ(ZegoUnInit(), 1);  // with no engine too
        Settle();
        EXPECT_EQ(CallLog(), "");
        EXPECT_TRUE(Take().empty());
    };
    InitDLL();
    check("before ZegoInit");

    // startPublishingStream without an engine left the publishing flag false: a captured
    // level reaches nobody once an engine exists.
    Init();
    auto inject = Engine<decltype(&zego_test_inject_captured_sound_level)>("zego_test_inject_captured_sound_level");
    ASSERT_EQ(inject(12.5f), 0);
    Settle();
    EXPECT_TRUE(Take().empty());

    ASSERT_EQ(ZegoUnInit(), 1);
    Settle();
    CallLog();
    Take();
    check("after ZegoUnInit");
}

TEST_F(RtcBridgeTest, ZegoInitTwiceKeepsTheFirstEngine) {
    ASSERT_EQ(ZegoInit(42, testcred::kValid, 0x101), 1);  // lowest byte 1: test environment
    EXPECT_EQ(ZegoInit(43, testcred::kValid, 0), -1);
    Settle();
    EXPECT_EQ(CallLog(), "create_engine app=42 test=1 scenario=2 sign_length=" +
                             std::to_string(std::string(testcred::kEngineSign).size()) + "\n");
    const auto events = Take();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].name, "onApiCalledResult");
    EXPECT_EQ(events[0].payload, "{\"errorCode\":0,\"funcName\":\"createEngine\",\"info\":\"succeeded\"}\n");

    EXPECT_EQ(loginRoom("r1", "u1", "t"), 1);  // the first engine still works
    Settle();
    EXPECT_EQ(Names(Take()), (std::vector<std::string>{"onApiCalledResult", "onRoomStateUpdate", "onRoomStateUpdate",
                                                       "onRoomUserUpdate", "onRoomStreamUpdate"}));

    // Destroyed, a new engine may follow.
    EXPECT_EQ(ZegoUnInit(), 1);
    EXPECT_EQ(ZegoInit(44, testcred::kValid, 0x100), 1);  // lowest byte 0: not a test environment
    EXPECT_NE(CallLog().find("create_engine app=44 test=0 scenario=2"), std::string::npos);
}

TEST_F(RtcBridgeTest, ZegoInitRefusedCredentialsReportTheReason) {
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
        EXPECT_EQ(ZegoInit(1, c.credential.c_str(), 0), -1);
        EXPECT_EQ(loginRoom("r1", "u1", "t"), -1);  // no engine
        Settle();
        const auto events = Take();
        ASSERT_EQ(events.size(), 2u);
        EXPECT_EQ(events[0].name, "onApiCalledResult");
        EXPECT_EQ(events[1].name, "onDebugError");
        const std::string expected =
            "{\"errorCode\":1001005,\"funcName\":\"createEngine\",\"info\":\"app sign is empty or wrong\"}\n";
        EXPECT_EQ(events[0].payload, expected);
        EXPECT_EQ(events[1].payload, expected);
    }
    EXPECT_EQ(ZegoInit(1, testcred::kValid, 0), 1);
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
    const std::vector<Row> rows = {
        {"setLogFile(path)",
         [&] {
             setLogFile(n);
             return 0;
         }},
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
    auto check = [&](const char* when) {
        for (const auto& row : rows) {
            SCOPED_TRACE(std::string(when) + ": " + row.what);
            const int32_t result = row.call();
            if (std::string(row.what) != "setLogFile(path)") {
                EXPECT_EQ(result, -1);
            }
            Settle();
            EXPECT_EQ(CallLog(), "") << "nothing reaches the engine";
            EXPECT_TRUE(Take().empty());
        }
    };
    check("no engine");

    Init();
    ASSERT_EQ(loginRoom("r1", "u1", "t"), 1);
    Settle();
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
    for (bool nullAddress : {true, false}) {
        SCOPED_TRACE(nullAddress ? "SetCallBack(NULL)" : "SetCallBack(&null)");
        EventCallback none = nullptr;
        SetCallBack(nullAddress ? nullptr : &none);
        ASSERT_EQ(muteMicrophone(1), 1);  // its result has no one to go to
        Settle();
        EXPECT_TRUE(Take().empty());

        EventCallback cb = &OnEvent;  // a callback set again receives again
        SetCallBack(&cb);
        ASSERT_EQ(muteMicrophone(0), 1);
        Settle();
        EXPECT_EQ(Names(Take()), (std::vector<std::string>{"onApiCalledResult"}));
    }
}

}  // namespace
}  // namespace rtcbridge_test
