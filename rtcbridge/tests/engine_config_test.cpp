// setEngineConfig's document reader on its own: the visiting order, the "as text" rule
// and the inputs that must not get through (not JSON, nesting past the reader's limit).

#include <string>

#include <gtest/gtest.h>

#include "engine_config.h"

namespace {

using rtcbridge::AdvancedConfig;
using rtcbridge::ReadEngineConfig;

TEST(EngineConfig, ReadsArraysAndObjectRootsAsTheClientWritesThem) {
    struct Case {
        const char* json;
        AdvancedConfig expected;
    } cases[] = {
        {"[]", {}},
        {"{}", {}},
        {"null", {}},
        {"42", {}},
        {R"([{"key":"a","value":"1"},{"key":"a","value":"2"}])", {{"a", "2"}}},
        {R"([{"key":"t","value":true},{"key":"f","value":false}])", {{"t", "true"}, {"f", "false"}}},
        {R"([{"key":"n","value":1.5},{"key":"o","value":{}},{"key":"l","value":[]},{"key":"z","value":null}])",
         {{"n", ""}, {"o", ""}, {"l", ""}, {"z", ""}}},
        {R"([{"value":"no key"}])", {{"", "no key"}}},
        {R"([{"key":7,"value":"numeric key"}])", {{"", "numeric key"}}},
        {R"({"m":{"key":"k","value":"v"}})", {{"k", "v"}}},
        // Object members are visited in ascending name order: "a" first, so "b" wins.
        {R"({"b":{"key":"x","value":"b"},"a":{"key":"x","value":"a"}})", {{"x", "b"}}},
        {"/* comment */ [{\"key\":\"c\",\"value\":\"中文\"}] // trailing", {{"c", "中文"}}},
        {R"([1,null,"s",[{"key":"inner","value":"v"}],{"key":"k","value":"v"}])", {{"k", "v"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        const auto config = ReadEngineConfig(c.json);
        ASSERT_TRUE(config.has_value());
        EXPECT_EQ(*config, c.expected);
    }
}

TEST(EngineConfig, RefusesTextThatIsNotJson) {
    for (const std::string text : {"", "{", "[{\"key\":\"a\"", "not json", "[1,]x"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(ReadEngineConfig(text).has_value());
    }
    // Nesting past the reader's limit makes it throw; the reader turns that into a refusal.
    EXPECT_FALSE(ReadEngineConfig(std::string(100000, '[')).has_value());
    EXPECT_FALSE(ReadEngineConfig(std::string(3000, '[') + std::string(3000, ']')).has_value());
}

TEST(EngineConfig, PairsThatWouldChangeTheJoinedTextAreFlagged) {
    struct Case {
        std::string json;
        bool unambiguous;
    } cases[] = {
        {R"([{"key":"a","value":"1"},{"key":"b","value":"x y/z"}])", true},
        {R"([{"key":"a","value":""},{"value":"no key"}])", true},
        {R"([{"key":"a","value":"1;b=2"}])", false},  // would add the pair b=2
        {R"([{"key":"a;b","value":"1"}])", false},
        {R"([{"key":"a=b","value":"1"}])", false},  // would read as a = "b=1"
        {R"([{"key":"a","value":"x=y"}])", false},
        {R"([{"key":"a","value":"1\u0000"},{"key":"b","value":"2"}])", false},  // would cut b off
        {R"([{"key":"a\u0000b","value":"1"}])", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        const auto config = ReadEngineConfig(c.json);
        ASSERT_TRUE(config.has_value());
        EXPECT_EQ(rtcbridge::JoinsUnambiguously(*config), c.unambiguous);
    }
}

}  // namespace
