// Rooms, streams, audio and devices: the exports hand their values to the simulated
// service, and refused requests report their errors.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "rtcbridge_fixture.h"

namespace rtcbridge_test {
namespace {

// ---- rooms, streams and devices over the simulated service ------------------------

TEST_F(RtcBridgeTest, RoomExportsPassTheirValuesThrough) {
    Init();
    CallLog();
    EXPECT_EQ(loginRoom("r1", "u1", "tok"), 1);
    EXPECT_EQ(switchRoom("r1", "r2", "someone-else", "tok2"), 1);
    EXPECT_EQ(loginMultiRoom("r3", "ignored", "tok3"), 1);
    EXPECT_EQ(logoutRoom("r3"), 1);
    EXPECT_EQ(CallLog(),
              "login_room r1 user=u1/u1 max=0 notify=0 token=tok\n"
              "switch_room r1 -> r2 user=u1/u1 token=tok2\n"
              "login_multi_room r3 user=u1/u1 token=tok3\n"
              "logout_room r3\n");
    Settle();
    std::vector<std::string> roomStates;
    for (const auto& e : Take())
        if (e.name == "onRoomStateUpdate") roomStates.push_back(e.payload);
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
        const size_t at = e.payload.find("Bridge::") + 8;
        results.push_back(e.payload.substr(0, e.payload.find(',')) + " " +
                          e.payload.substr(at, e.payload.find('"', at) - at));
    }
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
    ASSERT_EQ(setEngineConfig("[]"), 1);
}

TEST_F(RtcBridgeTest, AudioAndDeviceExportsReachTheEngineInOrder) {
    Init();
    CallLog();
    Take();
    EXPECT_EQ(setAudioConfig(96, 2, 3), 1);
    EXPECT_EQ(setAudioCaptureStereoMode(2), 1);
    EXPECT_EQ(SetEffect(1, 0, 0x100, 1), 1);           // flags: any non-zero 32-bit value is true
    EXPECT_EQ(startSoundLevelMonitor(0x100, 500), 1);  // lowest byte 0: stop, interval ignored
    EXPECT_EQ(startSoundLevelMonitor(1, 200), 1);
    EXPECT_EQ(muteMicrophone(2), 1);
    EXPECT_TRUE(isMicrophoneMuted());
    EXPECT_FALSE(isSpeakerMuted());
    EXPECT_EQ(setAudioDeviceVolume(1, 35), 1);
    EXPECT_EQ(getAudioDeviceVolume(1), 35);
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
    ASSERT_EQ(startSoundLevelMonitor(0, 200), 1);
    Settle();
    std::vector<std::string> effects;
    for (const auto& e : Take()) {
        if (e.name == "onApiCalledResult" && e.payload.find("::enable") != std::string::npos)
            effects.push_back(e.payload.substr(e.payload.find("::enable") + 2,
                                               e.payload.find("\",\"info") - e.payload.find("::enable") - 2));
    }
    EXPECT_EQ(effects, (std::vector<std::string>{"enableAEC", "enableAGC", "enableANS", "enableTransientANS"}));
}

}  // namespace
}  // namespace rtcbridge_test
