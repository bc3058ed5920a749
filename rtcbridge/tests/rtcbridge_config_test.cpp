// setEngineConfig and the log file: the map the SDK receives, the engine's own failure,
// and the SDK's fixed fields of 512 bytes.

#include <cstdint>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "rtcbridge_fixture.h"

namespace rtcbridge_test {
namespace {

// ---- configuration ---------------------------------------------------------------

TEST_F(RtcBridgeTest, SetEngineConfigHandsTheSdkTheJoinedMap) {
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
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json.substr(0, 80));
        EXPECT_EQ(setEngineConfig(c.json.c_str()), c.result);
        EXPECT_EQ(CallLog(), c.handedOver ? c.handedOver : "");
    }
}

TEST_F(RtcBridgeTest, SetEngineConfigReturnsOneWhenTheEngineItselfFails) {
    // -1 is only for what the bridge refuses; the engine's own failure arrives as events,
    // as for every engine operation.
    auto setError = Engine<decltype(&zego_test_set_engine_config_error)>("zego_test_set_engine_config_error");
    setError(1001099);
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

    const std::string path511 = "C:\\logs\\" + std::string(511 - 8, 'p');
    setLogFile(path511.c_str());
    EXPECT_EQ(CallLog(), "set_log_config path=" + path511 + " size=5242880\n");
    setLogFile((path511 + "q").c_str());
    setLogFile(std::string(100000, 'x').c_str());
    EXPECT_EQ(CallLog(), "");
    // The engine itself refuses a field with no terminating zero inside its 512 bytes.
    zego_engine_config raw{};
    std::memset(raw.advanced_config, 'x', sizeof raw.advanced_config);
    EXPECT_EQ(Engine<decltype(&zego_express_set_engine_config)>("zego_express_set_engine_config")(&raw),
              ZEGO_ERR_CONFIG_TOO_LONG);
    zego_log_config rawLog{};
    std::memset(rawLog.log_path, 'p', sizeof rawLog.log_path);
    EXPECT_EQ(Engine<decltype(&zego_express_set_log_config)>("zego_express_set_log_config")(&rawLog),
              ZEGO_ERR_CONFIG_TOO_LONG);
    EXPECT_EQ(CallLog(), "set_engine_config refused\nset_log_config refused\n");

    setLogFile("C:\\logs\\torvia");
    EXPECT_EQ(CallLog(), "set_log_config path=C:\\logs\\torvia size=5242880\n");
}

}  // namespace
}  // namespace rtcbridge_test
