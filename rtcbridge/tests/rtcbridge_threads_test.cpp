// Where and when events are delivered: on the message thread one at a time, after
// ZegoUnInit, from inside the callback, to a callback set again, and not to a released
// handler.

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "rtcbridge_fixture.h"

namespace rtcbridge_test {
namespace {

// ---- threads -----------------------------------------------------------------------

TEST_F(RtcBridgeTest, EventsArriveOnTheMessageThreadOneAtATime) {
    SetQualityInterval(40);
    g_delayMs = 2;  // widens the window in which an overlap would show
    Init();
    ASSERT_EQ(loginRoom("r1", "u1", "t"), 1);
    ASSERT_EQ(startPublishingStream("s1", 0), 1);
    ASSERT_EQ(startPlayingStream("r1-resident", "a", "b"), 1);
    ASSERT_EQ(startSoundLevelMonitor(1, 100), 1);
    // Exports from several client threads at once while events flow.
    std::vector<std::thread> clients;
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
            return Count("onCapturedSoundLevelUpdate") >= 3 && Count("onRemoteSoundLevelUpdate") >= 4 &&
                   Count("onPublisherQualityUpdate") >= 5 && Count("onPlayerQualityUpdate") >= 5;
        },
        20000));
    Settle();
    g_delayMs = 0;

    const auto events = Take();
    const DWORD messageThread = MessageThreadId();
    ASSERT_NE(messageThread, 0u);
    EXPECT_NE(messageThread, ::GetCurrentThreadId());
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
    ASSERT_NO_FATAL_FAILURE(HoldThreeEngineStates());
    ASSERT_EQ(startSoundLevelMonitor(1, 100), 1);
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
    EXPECT_EQ(states, (std::vector<std::string>{"{\"ZegoEngineState\":0}\n", "{\"ZegoEngineState\":1}\n",
                                                "{\"ZegoEngineState\":0}\n"}));
    // Bounded by time only: four of the stopped monitor's intervals pass with nothing raised.
    ::Sleep(400);
    Settle();
    EXPECT_TRUE(Take().empty());
}

TEST_F(RtcBridgeTest, TheCallbackMayCallExportsWhileAnEventIsDelivered) {
    Init();
    std::atomic<int> step{0};
    int32_t muted = 0, uninit = 0;
    g_gate = [&](const char* name) {
        // The client reacts to the room being joined from inside its callback.
        if (std::string(name) == "onRoomUserUpdate" && step == 0) {
            step = 1;
            muted = muteMicrophone(1);
        } else if (std::string(name) == "onApiCalledResult" && step == 1 && isMicrophoneMuted()) {
            step = 2;
            uninit = ZegoUnInit();
        }
    };
    ASSERT_EQ(loginRoom("r1", "u1", "t"), 1);
    Settle();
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
    const auto events = Take(g_second);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].payload,
              "{\"errorCode\":0,\"funcName\":\"ZEGO::EXPRESS::ZegoExpressEngineBridge::muteMicrophone\","
              "\"info\":\"succeeded\"}\n");
}

// ---- handlers released before their events' turn ----------------------------------

TEST_F(RtcBridgeTest, EventsQueuedForAReleasedHandlerAreNotDelivered) {
    Init();
    auto inject = Engine<decltype(&zego_test_inject_engine_state)>("zego_test_inject_engine_state");
    ASSERT_NO_FATAL_FAILURE(HoldThreeEngineStates());
    // A new engine hands the SDK a new event handler; the old one is released.
    ASSERT_EQ(ZegoUnInit(), 1);
    ASSERT_EQ(ZegoInit(1234567, testcred::kValid, 1), 1);
    ReleaseHold();
    const auto events = Take();
    // The held event was already in the callback; the two behind it were dropped. The new
    // engine's own creation result still arrives (the result handler stayed).
    ASSERT_EQ(Names(events), (std::vector<std::string>{"onEngineStateUpdate", "onApiCalledResult"}));
    EXPECT_EQ(events[0].payload, "{\"ZegoEngineState\":0}\n");
    EXPECT_EQ(events[1].payload, "{\"errorCode\":0,\"funcName\":\"createEngine\",\"info\":\"succeeded\"}\n");
    // The new handler receives.
    ASSERT_EQ(inject(1), 0);
    Settle();
    EXPECT_EQ(Names(Take()), (std::vector<std::string>{"onEngineStateUpdate"}));
}

}  // namespace
}  // namespace rtcbridge_test
