#include "window_rules.h"

#include <gtest/gtest.h>

#include "mac_text.h"

namespace {

using hostutil::FileNamePart;
using hostutil::KeepByStyle;
using hostutil::PassesFilter;

TEST(WindowRules, ToolWindowsAreJudgedByTheToolFlagAlone) {
    constexpr std::uint32_t kChild = 0x40000000u, kTool = 0x80u, kVisible = 0x10000000u;
    const struct {
        std::uint32_t style, ex_style;
        bool tool, child, kept;
    } cases[] = {
        {kVisible, 0, false, false, true},    {kVisible, 0, true, true, true},
        {kChild, 0, false, false, false},     {kChild, 0, false, true, true},
        {kChild, 0, true, false, false},      {kVisible, kTool, false, false, false},
        {kVisible, kTool, true, false, true}, {kChild, kTool, false, true, false},
        {kChild, kTool, true, false, true},   {kVisible, 0x8u /* topmost */, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.style << " " << c.ex_style << " " << c.tool << c.child);
        EXPECT_EQ(KeepByStyle(c.style, c.ex_style, c.tool, c.child), c.kept);
    }
}

TEST(WindowRules, FiltersAreWholeAndCaseSensitive) {
    using V = std::wstring_view;
    EXPECT_TRUE(PassesFilter(V(L""), V(L"anything")));
    EXPECT_TRUE(PassesFilter(V(L"Notepad"), V(L"Notepad")));
    EXPECT_FALSE(PassesFilter(V(L"notepad"), V(L"Notepad")));
    EXPECT_FALSE(PassesFilter(V(L"Note"), V(L"Notepad")));
    EXPECT_FALSE(PassesFilter(V(L"Notepad"), V(L"")));
}

TEST(WindowRules, ExeFileIsTheTextAfterTheLastBackslash) {
    using V = std::wstring_view;
    EXPECT_EQ(FileNamePart(V(L"\\Device\\HarddiskVolume1\\Windows\\notepad.exe")), V(L"notepad.exe"));
    EXPECT_EQ(FileNamePart(V(L"notepad.exe")), V(L"notepad.exe"));
    EXPECT_EQ(FileNamePart(V(L"\\Device\\dir\\")), V(L""));
    EXPECT_EQ(FileNamePart(V(L"")), V(L""));
}

TEST(MacText, TwelveLowercaseDigitsWithoutSeparators) {
    const std::uint8_t a[6] = {0x02, 0xAB, 0x00, 0xFF, 0x10, 0x9c};
    EXPECT_EQ(hostutil::MacAddressText(a), L"02ab00ff109c");
}

}  // namespace
