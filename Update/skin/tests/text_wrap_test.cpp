#include "skin/text_wrap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using update_skin::Edges;
using update_skin::WrapLines;
using Lines = std::vector<std::wstring>;

// A fixed-width font: 10 px per character, 20 px for CJK ideographs; newline
// characters measure like any other character.
int FakeExtent(std::wstring_view s) {
    int w = 0;
    for (wchar_t c : s) w += (c >= 0x2E80) ? 20 : 10;
    return w;
}

Lines Wrap(std::wstring_view text, int width, bool multi_line = true) {
    return WrapLines(text, width, multi_line, FakeExtent);
}

struct WrapCase {
    const char* what;
    std::wstring text;
    int width;
    Lines expected;
};

TEST(TextWrap, SplitsByExtentAtSpacesAndLinePairs) {
    const WrapCase cases[] = {
        // "abc d" fits 50 px, "abc de" does not: split at the space.
        {"two words, one letter past the space fits", L"abc defg", 50, {L"abc", L"defg"}},
        {"the same text with room for all", L"abc defg", 80, {L"abc defg"}},
        {"a word longer than the rectangle", L"abcdefghij", 40, {L"abcd", L"efgh", L"ij"}},
        {"fitting part ends in a space: kept", L"abcd efg", 50, {L"abcd ", L"efg"}},
        {"cut at the last of several spaces", L"ab cd ef", 70, {L"ab cd", L"ef"}},
        {"a leading space is the last space", L" abcdef", 40, {L"", L"abcd", L"ef"}},
        {"wide characters by their extent", L"立即安装程序", 50, {L"立即", L"安装", L"程序"}},
        {"CR LF ends a line", L"ab\r\ncd", 100, {L"ab", L"cd"}},
        {"LF CR ends a line", L"ab\n\rcd", 100, {L"ab", L"cd"}},
        {"a lone LF breaks nothing", L"ab\ncd", 100, {L"ab\ncd"}},
        {"a lone CR breaks nothing", L"ab\rcd", 100, {L"ab\rcd"}},
        {"the same one twice breaks nothing", L"ab\r\rcd", 100, {L"ab\r\rcd"}},
        {"pair at the end: no empty last line", L"ab\r\n", 100, {L"ab"}},
        {"two pairs: two empty lines", L"\r\n\r\n", 100, {L"", L""}},
        {"pair after a lone CR", L"a\r\r\nb", 100, {L"a\r", L"b"}},
        {"a pair, then wrapping again", L"x\r\nabc defg", 50, {L"x", L"abc", L"defg"}},
        {"empty text: no lines", L"", 100, {}},
        // A character wider than the rectangle must not stall the layout.
        {"nothing fits", L"abc", 5, {L"a", L"b", L"c"}},
        {"nothing fits, with a space", L"a b", 5, {L"a", L" ", L"b"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Wrap(c.text, c.width), c.expected);
    }
}

TEST(TextWrap, SingleLineTakesTheWholeText) {
    EXPECT_EQ(Wrap(L"abc def\r\nghi", 10, false), (Lines{L"abc def\r\nghi"}));
}

TEST(TextWrap, MeasuresOnlyCandidatesOfTheRemainingText) {
    std::vector<std::wstring> measured;
    const auto lines = WrapLines(L"ab cd", 30, true, [&](std::wstring_view s) {
        measured.emplace_back(s);
        return FakeExtent(s);
    });
    EXPECT_EQ(lines, (Lines{L"ab ", L"cd"}));
    // Grown one character at a time; after the cut it starts again from "c".
    EXPECT_EQ(measured, (std::vector<std::wstring>{L"a", L"ab", L"ab ", L"ab c", L"c", L"cd"}));
}

TEST(TextWrap, DrawTextFlagsFromStyleBits) {
    namespace st = update_skin::style;
    namespace dt = update_skin::dt;
    struct Case {
        std::uint32_t style;
        const wchar_t* text;
        std::uint32_t flags;
    };
    const Case cases[] = {
        {0, L"a", 0},
        {st::kCenter, L"a", dt::kCenter},
        {st::kRight, L"a", dt::kRight},
        {st::kNoPrefix, L"a", dt::kNoPrefix},
        {st::kEndEllipsis, L"a", dt::kWordEllipsis | dt::kEndEllipsis},
        {st::kPathEllipsis, L"a", dt::kWordEllipsis | dt::kPathEllipsis},
        {st::kEllipsisMask, L"a", dt::kWordEllipsis | dt::kEndEllipsis | dt::kPathEllipsis},
        {0, L"a\tb", dt::kExpandTabs},
        {st::kCenter | st::kNoPrefix | st::kCenterImage | 0x50000000u, L"\t",
         dt::kCenter | dt::kNoPrefix | dt::kExpandTabs},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.style);
        EXPECT_EQ(update_skin::DrawTextFlagsForStyle(c.style, c.text), c.flags);
    }
    // Subclassing turns only the type bits into owner-draw.
    EXPECT_EQ(update_skin::OwnerDrawStyle(0x50000201u), 0x5000020Du);
}

TEST(TextWrap, LineRectsStackAndCentreVertically) {
    const Edges rc{5, 10, 105, 110};
    using V = std::vector<Edges>;
    EXPECT_EQ(update_skin::LineRects(rc, 3, 16, 0), (V{{5, 10, 105, 110}, {5, 26, 105, 110}, {5, 42, 105, 110}}));
    // s = 100 - 48 = 52: the block starts 26 below the top.
    EXPECT_EQ(update_skin::LineRects(rc, 3, 16, update_skin::style::kCenterImage),
              (V{{5, 36, 105, 110}, {5, 52, 105, 110}, {5, 68, 105, 110}}));
    // Taller than the control: s = 20 - 45 = -25, and -25 / 2 = -12 (toward zero).
    const Edges small{0, 0, 50, 20};
    EXPECT_EQ(update_skin::LineRects(small, 3, 15, update_skin::style::kCenterImage).front().top, -12);
    EXPECT_TRUE(update_skin::LineRects(rc, 0, 16, 0).empty());
}

TEST(TextWrap, OnlyBmpFilesAreTakenAsBackground) {
    struct Case {
        const wchar_t* path;
        bool ok;
    };
    const Case cases[] = {
        {L"C:\\pics\\sky.bmp", true},
        {L"C:\\pics\\SKY.BMP", true},
        {L"a.Bmp", true},
        {L"C:\\pics\\sky.png", false},
        {L"sky.bmp.txt", false},
        {L"C:\\x.bmp\\file", false},
        {L"bmp", false},
        {L"sky.bmpx", false},
        {L"sky.", false},
        {L"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.ok ? "accept " : "refuse ") << c.path);
        EXPECT_EQ(update_skin::IsBitmapFileName(c.path), c.ok);
    }
}

}  // namespace
