// The events' payloads as the client receives them: every kind byte for byte, the captured
// sound level's rule, and numbers written the same whatever the client's locale.

#include <clocale>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "rtcbridge_fixture.h"

namespace rtcbridge_test {
namespace {

// ---- golden payloads of every event kind ------------------------------------------

TEST_F(RtcBridgeTest, EveryEventKindIsWrittenByteForByte) {
    Init();
    ASSERT_EQ(loginRoom("r1", "u1", "t"), 1);
    ASSERT_EQ(startPublishingStream("s1", 0), 1);
    Settle();
    Take();

#define CONTROL(name) Engine<decltype(&name)>(#name)
    const zego_user u1{"u1", "n1"}, u2{"u2", "名字"};
    const zego_stream s1{u1, "s1", "x"}, s2{u2, "s2", ""};
    const zego_room_extra_info infos[] = {{"k1", "v1", u1, 4294967296ull + 5}, {"k2", "v2", u2, 0x80000000ull}};
    const zego_publish_stream_quality pq{25, 0.5, 1, 1024.0, 12.5};
    const zego_play_stream_quality lq{30, 0.25, 2, 40, 0.125, 3.0, 1e300};
    const zego_sound_level_info levels[] = {{"s9", 12.5f}, {"s8", 0.0f}, {"s7", -1.0f}};
    const zego_sound_level_info zeros[] = {{"s9", 0.0f}, {"s8", 0.0f}};

    struct Golden {
        std::function<int32_t()> inject;
        const char* name;
        std::string payload;
    } cases[] = {
        {[&] { return CONTROL(zego_test_inject_api_called_result)(7, "f\tx", "i\"y\\"); }, "onApiCalledResult",
         "{\"errorCode\":7,\"funcName\":\"f\\tx\",\"info\":\"i\\\"y\\\\\"}\n"},
        {[&] { return CONTROL(zego_test_inject_debug_error)(-3, "fn\b\f\n\r", "\x01\x1f中文"); }, "onDebugError",
         "{\"errorCode\":-3,\"funcName\":\"fn\\b\\f\\n\\r\",\"info\":\"\\u0001\\u001F中文\"}\n"},
        {[&] { return CONTROL(zego_test_inject_api_called_result)(0, "\xff\xfe", "\xc3("); }, "onApiCalledResult",
         "{\"errorCode\":0,\"funcName\":\"\xef\xbf\xbd\xef\xbf\xbd\",\"info\":\"\xef\xbf\xbd(\"}\n"},  // not UTF-8: U+FFFD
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
             const zego_user users[] = {u1, u2};
             return CONTROL(zego_test_inject_room_user_update)("r1", 1, users, 2);
         },
         "onRoomUserUpdate",
         "{\"roomID\":\"r1\",\"updateType\":1,\"userList\":[{\"userID\":\"u1\",\"userName\":\"n1\"},"
         "{\"userID\":\"u2\",\"userName\":\"名字\"}]}\n"},
        {[&] {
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
        {[&] { return CONTROL(zego_test_inject_remote_sound_levels)(zeros, 2); }, "onRemoteSoundLevelUpdate", "null\n"},
        {[&] { return CONTROL(zego_test_inject_remote_sound_levels)(nullptr, 0); }, "onRemoteSoundLevelUpdate",
         "null\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name + (" " + c.payload));
        ASSERT_EQ(c.inject(), 0);
        Settle();
        const auto events = Take();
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

// The client's own texts come back in events as it passed them when they are UTF-8, and
// with U+FFFD for what is not: the room id of a login, in the room states it brings.
TEST_F(RtcBridgeTest, TextsThatAreNotUtf8ComeBackAsUtf8) {
    Init();
    ASSERT_EQ(loginRoom("\xe6\x88\xbf\xc3-1\xed\xa0\x80", "u1", "t"), 1);
    Settle();
    std::vector<std::string> rooms;
    for (const auto& e : Take()) {
        if (e.name == "onRoomStateUpdate") rooms.push_back(e.payload.substr(e.payload.find("\"roomID\"")));
    }
    const std::string replaced = "\"roomID\":\"\xe6\x88\xbf\xef\xbf\xbd-1\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\"}\n";
    EXPECT_EQ(rooms, (std::vector<std::string>{replaced, replaced}));
}

TEST_F(RtcBridgeTest, CapturedSoundLevelOnlyWhilePublishingAndAboveZero) {
    Init();
    auto inject = Engine<decltype(&zego_test_inject_captured_sound_level)>("zego_test_inject_captured_sound_level");
    auto levelsSent = [&](std::initializer_list<float> levels) {
        for (float l : levels) EXPECT_EQ(inject(l), 0);
        Settle();
        std::vector<std::string> payloads;
        for (const auto& e : Take()) {
            if (e.name == "onCapturedSoundLevelUpdate") payloads.push_back(e.payload);
        }
        return payloads;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(levelsSent({12.5f}).empty()) << "not publishing yet";

    ASSERT_EQ(loginRoom("r1", "u1", "t"), 1);
    ASSERT_EQ(startPublishingStream("s0", 0), 1);
    ASSERT_EQ(startPublishingStream("s1", 1), 1);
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

// ---- number formats ----------------------------------------------------------------

// The client may switch the C runtime to a locale with a decimal comma; the shared C
// runtime's locale is process-wide, so the bridge's printf would follow it.
TEST_F(RtcBridgeTest, CapturedSoundLevelIsWrittenWithAPointWhateverTheLocale) {
    const char* chosen = nullptr;
    for (const char* name : {"German_Germany.1252", "de-DE", "German", "French_France.1252", "fr-FR"}) {
        if (std::setlocale(LC_ALL, name) && std::localeconv()->decimal_point[0] == ',') {
            chosen = name;
            break;
        }
    }
    ASSERT_NE(chosen, nullptr) << "no decimal-comma locale available";
    char printed[32];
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
    ASSERT_EQ(Engine<decltype(&zego_test_inject_publisher_quality)>("zego_test_inject_publisher_quality")("s9", &pq),
              0);
    Settle();
    std::setlocale(LC_ALL, "C");
    std::vector<std::string> payloads;  // the injected two (the service's own records name s1)
    for (const auto& e : Take()) {
        if (e.name == "onCapturedSoundLevelUpdate" || e.payload.find("\"s9\"") != std::string::npos)
            payloads.push_back(e.payload);
    }
    EXPECT_EQ(payloads,
              (std::vector<std::string>{"12.500000",
                                        "{\"audioSendBytes\":12.50,\"level\":1,\"packetLostRate\":0.50,\"rtt\":25,"
                                        "\"streamID\":\"s9\",\"totalSendBytes\":1024.0}\n"}));
}

}  // namespace
}  // namespace rtcbridge_test
