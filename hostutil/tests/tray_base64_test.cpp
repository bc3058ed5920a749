#include "tray_base64.h"

#include <string>

#include <gtest/gtest.h>

#include "tray_text.h"

namespace {

using hostutil::DecodeTrayBase64;

std::string Decoded(std::string_view text) {
    const auto bytes = DecodeTrayBase64(text);
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("<invalid>");
}

TEST(TrayBase64, DecodesBothAlphabetsAndBothPaddings) {
    const struct {
        const char* text;
        std::string bytes;
    } cases[] = {
        {"", ""},
        {"TWFu", "Man"},
        {"TWE=", "Ma"},
        {"TWE.", "Ma"},
        {"TWE", "Ma"},  // length need not be a multiple of four
        {"TQ==", "M"},
        {"TQ..", "M"},
        {"TQ", "M"},
        {"TQ=x", "M"},  // after a padded third character the fourth is not read
        {"TW.u", "M"},
        {"+/-_", std::string("\xFB\xFF\xBF", 3)},  // "+" and "-" are 62, "/" and "_" 63
        {"++--", std::string("\xFB\xEF\xBE", 3)},
        {"TWFuTWFu", "ManMan"},
        {"TQ==TWFu", "MMan"},  // padding ends a group, not the text
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Decoded(c.text), c.bytes);
    }
}

TEST(TrayBase64, RejectsAnythingElseWhereAnAlphabetCharacterIsRequired) {
    for (const char* text :
         {"T", "TWFuT", "TWFu\nTWFu", "TWFu TWFu", "TW\r\n", "=WFu", "T=Fu", "TWF!", "TWFu====", "\xC3\xA9XYZ"}) {
        SCOPED_TRACE(text);
        const char* error = nullptr;
        EXPECT_FALSE(DecodeTrayBase64(text, &error));
        EXPECT_STREQ(error, "Input is not valid base64-encoded data.");
    }
}

TEST(TrayText, PositionTextHasSortedKeysAndSignedValues) {
    EXPECT_EQ(hostutil::PositionText(0, 0, 0, 0), R"({"h":0,"w":0,"x":0,"y":0})");
    EXPECT_EQ(hostutil::PositionText(1800, 1040, 1824, 1064), R"({"h":24,"w":24,"x":1800,"y":1040})");
    EXPECT_EQ(hostutil::PositionText(-24, -30, 0, -6), R"({"h":24,"w":24,"x":-24,"y":-30})");
}

}  // namespace
