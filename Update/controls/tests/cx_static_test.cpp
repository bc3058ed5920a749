// CxStatic: its text wrapped and aligned in pixels, and a dropped .bmp file as its
// stretched background.

#include <gtest/gtest.h>

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "controls/cx_static.h"
#include "controls_dialog.h"
#include "controls_pixels.h"
#include "skin/text_wrap.h"
#include "testsupport/window_capture.h"
#include "wincore/unique_resource.h"

namespace update_controls_test {
namespace {

// ---- CxStatic ---------------------------------------------------------------------------

class StaticTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(dlg.hwnd, nullptr); }

    // The lines the static should show, measured in its own font.
    std::vector<std::wstring> ExpectedLines(const CxStatic& s, int* line_height) {
        RECT rc{};
        ::GetClientRect(s, &rc);
        wincore::UniqueMemoryDc dc(::CreateCompatibleDC(nullptr));
        wincore::SelectObjectScope font(dc.get(), s.m_font.get());
        TEXTMETRICW tm{};
        ::GetTextMetricsW(dc.get(), &tm);
        *line_height = tm.tmHeight;
        return update_skin::WrapLines(s.m_strText, rc.right, s.m_bMultiLine, [&](std::wstring_view t) {
            SIZE size{};
            ::GetTextExtentPoint32W(dc.get(), t.data(), static_cast<int>(t.size()), &size);
            return static_cast<int>(size.cx);
        });
    }

    struct Ink {
        int left = INT_MAX, right = -1, top = INT_MAX, bottom = -1;
        bool any() const { return right >= 0; }
    };
    static Ink InkIn(const Image& img, int y0, int y1) {
        Ink ink;
        for (int y = std::max(0, y0); y < std::min(img.height, y1); ++y)
            for (int x = 0; x < img.width; ++x)
                if (IsDark(img.At(x, y))) {
                    ink.left = std::min(ink.left, x);
                    ink.right = std::max(ink.right, x);
                    ink.top = std::min(ink.top, y);
                    ink.bottom = std::max(ink.bottom, y);
                }
        return ink;
    }

    // Each line's ink lies in its own line box, aligned as the style says; no ink
    // outside the line boxes.
    void CheckLines(const CxStatic& s, size_t expected_lines, const wchar_t* name) {
        int lh = 0;
        const auto lines = ExpectedLines(s, &lh);
        ASSERT_EQ(lines.size(), expected_lines);
        const Image shot = Shot(s);
        Save(shot, name);
        RECT rc{};
        ::GetClientRect(s, &rc);
        const auto rects = update_skin::LineRects({0, 0, rc.right, rc.bottom}, lines.size(), lh, s.m_dwStyle);
        for (size_t i = 0; i < lines.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "line " << i);
            const Ink ink = InkIn(shot, rects[i].top, rects[i].top + lh);
            ASSERT_TRUE(ink.any());
            if (s.m_dwStyle & SS_CENTER) {
                EXPECT_LE(std::abs(ink.left - (rc.right - 1 - ink.right)), 4) << "centred";
            } else if (s.m_dwStyle & SS_RIGHT) {
                EXPECT_GE(ink.right, rc.right - 4) << "right-aligned";
            } else {
                EXPECT_LE(ink.left, 3) << "left-aligned";
            }
        }
        EXPECT_FALSE(InkIn(shot, 0, rects.front().top).any()) << "nothing above the first line";
        EXPECT_FALSE(InkIn(shot, rects.back().top + lh, shot.height).any()) << "nothing below the last line";
        if (s.m_dwStyle & SS_CENTERIMAGE) {
            const int s_ = rc.bottom - static_cast<int>(lines.size()) * lh;
            EXPECT_EQ(rects.front().top, s_ / 2) << "block centred vertically";
            EXPECT_GT(rects.front().top, 0);
        }
    }

    TestDialog dlg;
};

TEST_F(StaticTest, WrapsAndAlignsItsTextInPixels) {
    dlg.left.SetWindowText(L"Update ready\r\nInstall now");
    dlg.centre.SetWindowText(L"one two three four five");
    dlg.right.SetWindowText(L"Supercalifragilistic");
    EXPECT_EQ(dlg.left.m_strText, L"Update ready\r\nInstall now") << "WM_SETTEXT copies the text";
    EXPECT_EQ(dlg.left.m_dwStyle & SS_TYPEMASK, static_cast<DWORD>(SS_LEFT));
    EXPECT_EQ(::GetWindowLongPtrW(dlg.left, GWL_STYLE) & SS_TYPEMASK, SS_OWNERDRAW);

    CheckLines(dlg.left, 2, L"static_left_crlf");
    int lh = 0;
    const size_t centre_lines = ExpectedLines(dlg.centre, &lh).size();
    EXPECT_GE(centre_lines, 2u) << "five words do not fit 110 pixels on one line";
    CheckLines(dlg.centre, centre_lines, L"static_centre_wrapped");
    const auto long_word = ExpectedLines(dlg.right, &lh);
    EXPECT_GE(long_word.size(), 2u) << "a word longer than the box is broken";
    CheckLines(dlg.right, long_word.size(), L"static_right_long_word");

    dlg.left.m_bMultiLine = false;
    dlg.left.SetWindowText(L"Update ready now");
    dlg.left.Invalidate();
    CheckLines(dlg.left, 1, L"static_left_single_line");
}

// A HDROP as the shell makes it, for the given paths.
HDROP MakeDrop(const std::vector<std::wstring>& paths) {
    size_t chars = 1;
    for (const auto& p : paths) chars += p.size() + 1;
    HGLOBAL mem = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + chars * sizeof(wchar_t));
    auto* df = static_cast<DROPFILES*>(::GlobalLock(mem));
    df->pFiles = sizeof(DROPFILES);
    df->fWide = TRUE;
    auto* out = reinterpret_cast<wchar_t*>(df + 1);
    for (const auto& p : paths) {
        std::copy(p.begin(), p.end(), out);
        out += p.size() + 1;
    }
    ::GlobalUnlock(mem);
    return static_cast<HDROP>(mem);
}

// A 4 x 4 24-bit bitmap file of one colour.
std::wstring WriteBitmapFile(const std::wstring& name, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    wchar_t dir[MAX_PATH];
    ::GetTempPathW(MAX_PATH, dir);
    const std::wstring path = std::wstring(dir) + name;
    BITMAPFILEHEADER fh{};
    BITMAPINFOHEADER ih{};
    std::vector<std::uint8_t> pixels(4 * 4 * 3);
    for (size_t i = 0; i < pixels.size(); i += 3) {
        pixels[i] = b;
        pixels[i + 1] = g;
        pixels[i + 2] = r;
    }
    ih.biSize = sizeof ih;
    ih.biWidth = 4;
    ih.biHeight = 4;
    ih.biPlanes = 1;
    ih.biBitCount = 24;
    fh.bfType = 0x4D42;
    fh.bfOffBits = sizeof fh + sizeof ih;
    fh.bfSize = static_cast<DWORD>(fh.bfOffBits + pixels.size());
    wincore::UniqueHandle file(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    DWORD n = 0;
    ::WriteFile(file.get(), &fh, sizeof fh, &n, nullptr);
    ::WriteFile(file.get(), &ih, sizeof ih, &n, nullptr);
    ::WriteFile(file.get(), pixels.data(), static_cast<DWORD>(pixels.size()), &n, nullptr);
    return path;
}

int CountColour(const Image& img, std::uint32_t rgb) {
    return static_cast<int>(
        std::count_if(img.pixels.begin(), img.pixels.end(), [&](std::uint32_t c) { return Near(c, rgb, 8); }));
}

TEST_F(StaticTest, ADroppedBmpFileBecomesTheStretchedBackground) {
    const std::wstring red = WriteBitmapFile(L"update_controls_red.BMP", 220, 30, 30);
    const std::wstring green = WriteBitmapFile(L"update_controls_green.bmp", 30, 200, 30);
    const std::wstring text_file = WriteBitmapFile(L"update_controls_red.txt", 220, 30, 30);
    const Image before = Shot(dlg.centre);
    const int area = before.width * before.height;

    // Two files at once, or a name that does not end in .bmp: nothing changes.
    dlg.centre.SendMessage(WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop({red, green})));
    dlg.centre.SendMessage(WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop({text_file})));
    EXPECT_FALSE(dlg.centre.m_bBitmap);
    EXPECT_EQ(Mismatches(Shot(dlg.centre), before), 0);

    // One .BMP (upper case): stretched over the whole control, text still on top.
    dlg.centre.SendMessage(WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop({red})));
    EXPECT_TRUE(dlg.centre.m_bBitmap);
    EXPECT_EQ(dlg.centre.m_strBitmapFile, red);
    EXPECT_EQ(dlg.centre.m_bmInfo.bmWidth, 4);
    const Image shot = Shot(dlg.centre);
    Save(shot, L"static_dropped_bmp");
    EXPECT_GT(CountColour(shot, 0xDC1E1E), area * 8 / 10);
    EXPECT_TRUE(InkIn(shot, 0, shot.height).any()) << "the text is drawn over the bitmap";

    // A .bmp that does not load as a bitmap keeps the one shown.
    const std::wstring broken = std::wstring(red.substr(0, red.find_last_of(L'\\') + 1)) + L"update_controls_bad.bmp";
    {
        wincore::UniqueHandle f(::CreateFileW(broken.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
        DWORD n = 0;
        ::WriteFile(f.get(), "not a bitmap", 12, &n, nullptr);
    }
    dlg.centre.SendMessage(WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop({broken})));
    EXPECT_TRUE(dlg.centre.m_bBitmap);
    EXPECT_GT(CountColour(Shot(dlg.centre), 0xDC1E1E), area * 8 / 10);

    ::DeleteFileW(red.c_str());
    ::DeleteFileW(green.c_str());
    ::DeleteFileW(text_file.c_str());
    ::DeleteFileW(broken.c_str());
}

}  // namespace
}  // namespace update_controls_test
