#include "chat_request.h"

#include <algorithm>
#include <string>

#include <gtest/gtest.h>

namespace {

TEST(ChatRequest, IsTheFixedUserEnterMessageOf130Bytes) {
    const auto request = hostutil::BuildChatRequest();
    const std::string text(request.begin(), request.end());
    ASSERT_EQ(text.size(), 130u);
    EXPECT_EQ(text,
              "{function: \"addChatMessage\",arguments:[{chatMessage:{context:\"111\",messageType:\"USER_ENTER\","
              "nickname:\"\xB2\xE2\xCA\xD4\",userId:\"100860001\"}}]}");
    EXPECT_EQ(text.front(), '{');
    EXPECT_EQ(text.back(), '}');
    EXPECT_EQ(std::count(text.begin(), text.end(), ' '), 1);
    EXPECT_EQ(text.find(' '), text.find(':') + 1);
    EXPECT_EQ(text.find('\0'), std::string::npos);
    // Bytes 116-124: nine ASCII digits.
    EXPECT_TRUE(std::all_of(text.begin() + 116, text.begin() + 125, [](char c) { return c >= '0' && c <= '9'; }));
    EXPECT_EQ(text.substr(106, 10), "\",userId:\"");
}

}  // namespace
