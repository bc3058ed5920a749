// CxProgressCtrl: the fill, the indicator and the text at each position, and the rounded
// bar it draws.

#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>

#include "controls/cx_progress_ctrl.h"
#include "controls_dialog.h"
#include "controls_pixels.h"
#include "testsupport/wait.h"
#include "testsupport/window_capture.h"
#include "wincore/gdiplus.h"

namespace update_controls_test {
namespace {

using update::DrawRoundedBar;

// ---- CxProgressCtrl -------------------------------------------------------------------

// Sends a progress message from another thread, as the download thread does, while
// this (the user-interface) thread goes on handling messages.
LRESULT SendFromWorker(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
    LRESULT result = 0;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        result = ::SendMessageW(hwnd, msg, w, l);
        done = true;
    });
    EXPECT_TRUE(PumpUntil([&] { return done.load(); }, 10000));
    worker.join();
    PumpPainted(hwnd);
    return result;
}

class ProgressTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(dlg.hwnd, nullptr);
        dlg.ShowProgress();
        backdrop = Decode(pic::kBackgroundInstalling);
        boat = Decode(pic::kIndicator);
        ASSERT_EQ(boat.width, 45);
        ASSERT_EQ(boat.height, 40);
        SendFromWorker(dlg.progress, PBM_SETRANGE, 0, MAKELPARAM(0, 100));
    }

    // Bright text pixels (white over the blue sky) in the band under the bar.
    int TextPixels(const Image& shot, int x0, int x1) {
        const Image sky = Compose(backdrop, 145, 120, shot.width, shot.height, nullptr);
        int n = 0;
        for (int y = 40 + 18; y < shot.height; ++y)
            for (int x = std::max(0, x0); x < std::min(shot.width, x1); ++x)
                n += Red(shot.At(x, y)) > 200 && Green(shot.At(x, y)) > 200 && !Near(shot.At(x, y), sky.At(x, y), 40);
        return n;
    }
    int FirstTextColumn(const Image& shot) {
        for (int x = 0; x < shot.width; ++x)
            if (TextPixels(shot, x, x + 1) > 0) return x;
        return -1;
    }

    TestDialog dlg;
    Argb backdrop, boat;
};

TEST_F(ProgressTest, FillIndicatorAndTextFollowThePosition) {
    struct Case {
        int pos;
        const wchar_t* caption;
        const wchar_t* name;
    };
    const Case cases[] = {
        {0, L"", L"0"},
        {5, L"", L"5_fill_18px"},
        {42, L"", L"42"},
        {100, L"", L"100"},
        {100, L"正在安装程序...", L"100_caption"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "position " << c.pos << (c.caption[0] ? " with caption" : ""));
        if (dlg.progress.m_strCaption != c.caption) {
            dlg.progress.m_strCaption = c.caption;  // as the owner's timer does
            dlg.progress.Invalidate();
        }
        SendFromWorker(dlg.progress, PBM_SETPOS, static_cast<WPARAM>(c.pos), 0);
        EXPECT_EQ(dlg.progress.SendMessage(PBM_GETPOS), c.pos);
        const Image shot = Shot(dlg.progress);
        Save(shot, std::wstring(L"progress_") + c.name);
        const int w = shot.width;
        ASSERT_GT(w, 300);

        // The indicator: its right edge at the progress point, over the backdrop.
        const double f = c.pos / 100.0;
        const int ix = static_cast<int>(w * f - boat.width);
        const Image top = Compose(backdrop, 145, 120, w, shot.height, &boat, ix, 0);
        EXPECT_LE(Mismatches(shot, top, 0, boat.height), w * boat.height / 200) << "indicator at x = " << ix;

        // The bar's middle row: white up to the fill's right edge, the blue track after it.
        const float right = static_cast<float>(w) * static_cast<float>(f);
        const bool filled = right - 9 > 9;
        const int row = boat.height + 9;
        int white = 0, track = 0, wrong = 0;
        for (int x = 3; x < w - 3; ++x) {
            const auto px = shot.At(x, row);
            if (filled && x < right - 3) {
                white += IsWhite(px);
                wrong += !IsWhite(px);
            } else if (!filled || x > right + 3) {
                track += IsTrack(px);
                wrong += !IsTrack(px);
            }
        }
        EXPECT_EQ(wrong, 0) << "white " << white << ", track " << track;
        if (!filled) {
            EXPECT_EQ(white, 0) << "a fill of 18 px or less is not drawn";
        }

        // The text: the percentage from the centre, the caption from further left.
        const bool caption = c.pos >= 100;
        const int tx = w / 2 + (caption ? -90 : -10);
        if (caption && !c.caption[0]) {
            EXPECT_EQ(TextPixels(shot, 0, w), 0) << "nothing under the bar while the caption is empty";
        } else {
            EXPECT_GT(TextPixels(shot, tx, w), 40) << "text drawn";
            const int first = FirstTextColumn(shot);
            EXPECT_GE(first, tx);
            EXPECT_LE(first, tx + 8) << "text starts at its fixed offset";
        }

        // Nothing stale: a full repaint shows exactly the same pixels.
        ::RedrawWindow(dlg.progress, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        EXPECT_EQ(Mismatches(testsupport::CaptureWindow(dlg.progress, true), shot), 0)
            << "a part of the picture stayed stale after the position changed";
    }
    Save(testsupport::CaptureWindow(dlg.hwnd, true), L"dialog_installing");
}

// A system without the skin's font family (a Windows without the Chinese fonts) still shows
// the percentage and the caption: in a family it has, at the same places.
TEST_F(ProgressTest, TextShowsWhenTheFamilyIsMissing) {
    dlg.progress.m_fontFamily = L"No Such Family On Any System";
    for (const auto& [pos, caption] : {std::pair{42, L""}, std::pair{100, L"正在安装程序..."}}) {
        SCOPED_TRACE(testing::Message() << "position " << pos);
        dlg.progress.m_strCaption = caption;
        dlg.progress.Invalidate();
        SendFromWorker(dlg.progress, PBM_SETPOS, static_cast<WPARAM>(pos), 0);
        const Image shot = Shot(dlg.progress);
        const int tx = shot.width / 2 + (pos >= 100 ? -90 : -10);
        EXPECT_GT(TextPixels(shot, tx, shot.width), 40) << "no text drawn";
        EXPECT_GE(FirstTextColumn(shot), tx);
    }
}

TEST(DrawRoundedBar, FillsTrackAndFillExactlyAsComputed) {
    wincore::GdiplusSession gdiplus;
    Gdiplus::Bitmap bmp(200, 30, PixelFormat32bppARGB);
    Gdiplus::Graphics g(&bmp);
    g.Clear(Gdiplus::Color(0xFF000000));
    g.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
    DrawRoundedBar(g, 0, 0, 200, 18, 9, Gdiplus::Color(0xFF108CFE), Gdiplus::Color(0xFFFFFFFF), 0.5);
    Gdiplus::Color c;
    bmp.GetPixel(50, 9, &c);
    EXPECT_EQ(c.GetValue(), 0xFFFFFFFFu) << "fill";
    bmp.GetPixel(150, 9, &c);
    EXPECT_EQ(c.GetValue(), 0xFF108CFEu) << "track";
    bmp.GetPixel(0, 0, &c);
    EXPECT_EQ(c.GetValue(), 0xFF000000u) << "rounded corner left out";
    bmp.GetPixel(100, 25, &c);
    EXPECT_EQ(c.GetValue(), 0xFF000000u) << "nothing below the bar";
}

}  // namespace
}  // namespace update_controls_test
