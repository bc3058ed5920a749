// The updater's skinned controls on a real dialog of this test program (its own
// template, with the updater's pictures), under Wine and Xvfb. What a person would see
// is read back from each control's own device context and compared with the pictures
// composed independently here; every state is saved as a PNG screenshot.

#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "appframe/dialog.h"
#include "controls/cx_button.h"
#include "controls/cx_progress_ctrl.h"
#include "controls/cx_static.h"
#include "controls/mem_dc.h"
#include "pngres/png_resource.h"
#include "resource.h"
#include "skin/dialog_layout.h"
#include "skin/progress_layout.h"
#include "skin/text_wrap.h"
#include "testsupport/process.h"
#include "testsupport/wait.h"
#include "testsupport/window_capture.h"
#include "wincore/gdiplus.h"
#include "wincore/unique_resource.h"

namespace {

using update::CMemDC;
using update::DrawRoundedBar;
using update::CxButton;
using update::CxProgressCtrl;
using update::CxStatic;
using testsupport::Blue;
using testsupport::Green;
using testsupport::Image;
using testsupport::Red;
namespace pic = update_skin::picture;

constexpr UINT kIddControls = 300;

// ---- pixels ---------------------------------------------------------------------

// A picture decoded to straight (not premultiplied) ARGB, top-down.
struct Argb {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> px;
    std::uint32_t At(int x, int y) const { return px[static_cast<size_t>(y) * width + x]; }
};

Argb Decode(WORD id) {
    Argb out;
    auto image = LoadPngResource(id);
    if (!image) return out;
    out.width = static_cast<int>(image->GetWidth());
    out.height = static_cast<int>(image->GetHeight());
    Gdiplus::Bitmap bmp(out.width, out.height, PixelFormat32bppARGB);
    {
        Gdiplus::Graphics g(&bmp);
        g.SetCompositingMode(Gdiplus::CompositingModeSourceCopy);
        g.SetInterpolationMode(Gdiplus::InterpolationModeNearestNeighbor);
        g.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
        g.DrawImage(image.get(), 0, 0, out.width, out.height);
    }
    Gdiplus::BitmapData data{};
    Gdiplus::Rect all(0, 0, out.width, out.height);
    bmp.LockBits(&all, Gdiplus::ImageLockModeRead, PixelFormat32bppARGB, &data);
    out.px.resize(static_cast<size_t>(out.width) * out.height);
    for (int y = 0; y < out.height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(data.Scan0) +
                                                                 static_cast<ptrdiff_t>(y) * data.Stride);
        std::copy(row, row + out.width, out.px.begin() + static_cast<ptrdiff_t>(y) * out.width);
    }
    bmp.UnlockBits(&data);
    return out;
}

std::uint32_t Blend(std::uint32_t dst, std::uint32_t src) {
    const unsigned a = src >> 24;
    auto ch = [&](int shift) {
        const unsigned s = (src >> shift) & 0xFF, d = (dst >> shift) & 0xFF;
        return ((s * a + d * (255 - a) + 127) / 255) << shift;
    };
    return ch(16) | ch(8) | ch(0);
}

// What a control at backdrop position (bx, by), w x h, should show: the backdrop's
// cut-out with `picture` (if any) laid over it at (px, py).
Image Compose(const Argb& backdrop, int bx, int by, int w, int h, const Argb* picture, int px = 0, int py = 0) {
    Image img;
    img.width = w;
    img.height = h;
    img.pixels.resize(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint32_t c = backdrop.At(bx + x, by + y) & 0xFFFFFF;
            const int sx = x - px, sy = y - py;
            if (picture && sx >= 0 && sy >= 0 && sx < picture->width && sy < picture->height)
                c = Blend(c, picture->At(sx, sy));
            img.pixels[static_cast<size_t>(y) * w + x] = c;
        }
    return img;
}

bool Near(std::uint32_t a, std::uint32_t b, int tol) {
    return std::abs(Red(a) - Red(b)) <= tol && std::abs(Green(a) - Green(b)) <= tol &&
           std::abs(Blue(a) - Blue(b)) <= tol;
}

// Pixels of `shot` (rows y0..y1) that differ from `want` by more than a rounding step.
int Mismatches(const Image& shot, const Image& want, int y0 = 0, int y1 = -1) {
    if (shot.width != want.width || shot.height != want.height) return shot.width * shot.height + 1;
    if (y1 < 0) y1 = shot.height;
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = 0; x < shot.width; ++x) n += !Near(shot.At(x, y), want.At(x, y), 6);
    return n;
}

// Which of the candidate looks the shot shows (index), or -1 when none is close.
int Classify(const Image& shot, const std::vector<Image>& candidates) {
    int best = -1, fewest = shot.width * shot.height / 100 + 1;  // at most 1 % off
    for (size_t i = 0; i < candidates.size(); ++i) {
        const int n = Mismatches(shot, candidates[i]);
        if (n < fewest) {
            fewest = n;
            best = static_cast<int>(i);
        }
    }
    return best;
}

bool IsWhite(std::uint32_t c) { return Red(c) > 235 && Green(c) > 235 && Blue(c) > 235; }
bool IsTrack(std::uint32_t c) { return Near(c, 0x108CFE, 10); }
bool IsDark(std::uint32_t c) { return Red(c) < 110 && Green(c) < 110 && Blue(c) < 110; }

using testsupport::PumpMessages;
using testsupport::PumpUntil;

// True while the window or one of its visible children still has something to paint.
bool NeedsPaint(HWND hwnd) {
    if (::GetUpdateRect(hwnd, nullptr, FALSE)) return true;
    for (HWND c = ::GetWindow(hwnd, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT))
        if (::IsWindowVisible(c) && NeedsPaint(c)) return true;
    return false;
}

// Runs this thread's messages until every paint of `hwnd` and its children is done.
void PumpPainted(HWND hwnd) { EXPECT_TRUE(PumpUntil([&] { return !NeedsPaint(hwnd); }, 5000)); }

// A control's client area as painted now (pending paints done first).
Image Shot(HWND hwnd) {
    ::UpdateWindow(hwnd);
    PumpMessages();
    return testsupport::CaptureWindow(hwnd, true);
}

void Save(const Image& img, const std::wstring& name) { testsupport::SaveScreenshot(img, L"update_controls_" + name); }

// ---- the test dialog ----------------------------------------------------------------

class TestDialog {
public:
    TestDialog() {
        INITCOMMONCONTROLSEX icc{sizeof icc, ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
        ::InitCommonControlsEx(&icc);
        m_background = LoadPngResource(pic::kBackgroundChoosing);
        m_installing = LoadPngResource(pic::kBackgroundInstalling);
        hwnd = ::CreateDialogParamW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kIddControls), nullptr, &Proc,
                                    reinterpret_cast<LPARAM>(this));
        if (!hwnd) return;
        ::SetWindowPos(hwnd, HWND_TOP, 0, 0, update_skin::kDialogWidth, update_skin::kFoldedHeight, SWP_NOACTIVATE);

        appframe::DataExchange dx(hwnd);
        dx.Control(IDC_PROGRESS, progress);
        dx.Control(IDC_BTN_INSTALL, install);
        dx.Control(IDCANCEL, close);
        dx.Control(IDC_BTN_MINIMIZE, minimize);
        dx.Control(IDC_BTN_BROWSE, browse);
        dx.Control(IDC_BTN_AGREEMENT, agreement);
        dx.Control(IDC_BTN_CUSTOM, custom);
        dx.Control(IDC_STATIC_1003, left);
        dx.Control(IDC_STATIC_1011, centre);
        dx.Control(IDC_STATIC_1002, right);

        layout = update_skin::ComputeDialogLayout(update_skin::kDialogWidth, update_skin::kFoldedHeight, true, true);
        for (auto* b : Buttons()) b->m_pBkImage = m_background.get();
        install.Place(layout.install);
        close.Place(layout.close);
        minimize.Place(layout.minimize);
        browse.Place(layout.browse);
        agreement.Place(layout.agreement);
        custom.Place(layout.custom);
        const auto& r = layout.progress.rect;
        progress.MoveWindow(r.x, r.y, r.width, r.height);
        progress.SetBackdrop(m_installing.get(), r.x, r.y);
        progress.ShowWindow(SW_HIDE);

        left.MoveWindow(20, 56, 150, 56);
        centre.MoveWindow(190, 56, 110, 56);
        right.MoveWindow(320, 56, 90, 56);

        ::ShowWindow(hwnd, SW_SHOWNOACTIVATE);
        ::UpdateWindow(hwnd);
        PumpPainted(hwnd);
    }
    ~TestDialog() {
        if (hwnd) ::DestroyWindow(hwnd);
    }
    TestDialog(const TestDialog&) = delete;
    TestDialog& operator=(const TestDialog&) = delete;

    std::vector<CxButton*> Buttons() { return {&install, &close, &minimize, &browse, &agreement, &custom}; }

    // The installing look, as the update dialog shows it.
    void ShowProgress() {
        for (auto* b : Buttons()) b->ShowWindow(SW_HIDE);
        left.ShowWindow(SW_HIDE);
        centre.ShowWindow(SW_HIDE);
        right.ShowWindow(SW_HIDE);
        m_bInstalling = true;
        progress.ShowWindow(SW_SHOW);
        ::InvalidateRect(hwnd, nullptr, TRUE);
        PumpPainted(hwnd);
    }

    wincore::GdiplusSession gdiplus;  // first in, last out: every picture goes before it
    HWND hwnd = nullptr;
    update_skin::DialogLayout layout;
    CxProgressCtrl progress;
    CxButton install, close, minimize, browse, agreement, custom;
    CxStatic left, centre, right;
    std::map<int, int> clicks;

private:
    static INT_PTR CALLBACK Proc(HWND h, UINT msg, WPARAM w, LPARAM l) {
        if (msg == WM_INITDIALOG) {
            ::SetWindowLongPtrW(h, GWLP_USERDATA, l);
            return FALSE;
        }
        auto* self = reinterpret_cast<TestDialog*>(::GetWindowLongPtrW(h, GWLP_USERDATA));
        if (!self) return FALSE;
        if (msg == WM_COMMAND && HIWORD(w) == BN_CLICKED) {
            ++self->clicks[LOWORD(w)];
            return TRUE;
        }
        if (msg == WM_ERASEBKGND) return TRUE;
        if (msg == WM_PAINT) {
            const wincore::PaintScope paint(h);
            Gdiplus::Graphics g(paint.dc());
            Gdiplus::Image* bg = self->m_bInstalling ? self->m_installing.get() : self->m_background.get();
            if (bg) g.DrawImage(bg, 0, 0, 640, static_cast<INT>(bg->GetHeight()));
            return TRUE;
        }
        return FALSE;
    }

    wincore::ImagePtr m_background;
    wincore::ImagePtr m_installing;
    bool m_bInstalling = false;
};

POINT CentreOf(HWND hwnd) {
    RECT r{};
    ::GetClientRect(hwnd, &r);
    return {r.right / 2, r.bottom / 2};
}

LPARAM At(POINT p) { return MAKELPARAM(p.x, p.y); }

// ---- LoadPngResource ----------------------------------------------------------------

TEST(LoadPngResource, LoadsOwnPicturesAndLeavesOutUntouchedWhenMissing) {
    wincore::GdiplusSession gdiplus;
    Gdiplus::Image* image = nullptr;
    ASSERT_TRUE(LoadPngResource(pic::kIndicator, &image));
    wincore::ImagePtr owned(image);
    EXPECT_EQ(owned->GetLastStatus(), Gdiplus::Ok);
    EXPECT_EQ(owned->GetWidth(), 45u);
    EXPECT_EQ(owned->GetHeight(), 40u);
    // The stream owns the copied bytes: decoding long after the load still works.
    const Argb boat = Decode(pic::kIndicator);
    EXPECT_EQ(boat.width, 45);

    Gdiplus::Image* untouched = reinterpret_cast<Gdiplus::Image*>(0x1234);
    EXPECT_FALSE(LoadPngResource(4242, &untouched));
    EXPECT_EQ(untouched, reinterpret_cast<Gdiplus::Image*>(0x1234));
    EXPECT_FALSE(LoadPngResource(0, &untouched));
    EXPECT_EQ(LoadPngResource(4242), nullptr);
}

// ---- CxButton -------------------------------------------------------------------------

class ButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::SetCursorPos(1270, 1010);  // the real pointer well away from the dialog
        ASSERT_NE(dlg.hwnd, nullptr);
        background = Decode(pic::kBackgroundChoosing);
        ASSERT_EQ(background.width, 640);
    }

    // The looks a button may show: [0] normal, [1] pressed, [2] hover (0 ids: none).
    std::vector<Image> Looks(const CxButton& b) {
        RECT r{};
        ::GetClientRect(b, &r);
        std::vector<Image> looks;
        for (std::uint32_t id : {b.m_nImgNormal, b.m_nImgPressed, b.m_nImgHover}) {
            const Argb p = id ? Decode(static_cast<WORD>(id)) : Argb{};
            looks.push_back(Compose(background, b.m_nBkX, b.m_nBkY, r.right, r.bottom, id ? &p : nullptr));
        }
        return looks;
    }

    TestDialog dlg;
    Argb background;
};

TEST_F(ButtonTest, EveryButtonShowsItsPicturesForNormalPressedAndHoverFromRealMouseMessages) {
    struct Case {
        const wchar_t* name;
        CxButton* button;
        int id;
    };
    const Case cases[] = {
        {L"install", &dlg.install, IDC_BTN_INSTALL},       {L"close", &dlg.close, IDCANCEL},
        {L"minimize", &dlg.minimize, IDC_BTN_MINIMIZE},    {L"browse", &dlg.browse, IDC_BTN_BROWSE},
        {L"agreement", &dlg.agreement, IDC_BTN_AGREEMENT}, {L"custom", &dlg.custom, IDC_BTN_CUSTOM},
    };
    Save(testsupport::CaptureWindow(dlg.hwnd, true), L"dialog_buttons");
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name, c.name + wcslen(c.name)));
        CxButton& b = *c.button;
        const auto looks = Looks(b);
        const bool has_hover = b.m_nImgHover != 0;
        const POINT mid = CentreOf(b);

        Image shot = Shot(b);
        EXPECT_EQ(Classify(shot, looks), 0) << "normal picture over the backdrop cut-out";
        Save(shot, std::wstring(L"button_") + c.name + L"_normal");

        // The pointer comes in: the real cursor over the button, a move, and the
        // system's hover report after the 1 ms hover time.
        POINT screen = mid;
        ::ClientToScreen(b, &screen);
        ::SetCursorPos(screen.x, screen.y);
        b.SendMessage(WM_MOUSEMOVE, 0, At(mid));
        EXPECT_TRUE(PumpUntil([&] { return b.m_bHover; })) << "WM_MOUSEHOVER after TrackMouseEvent";
        EXPECT_EQ(b.m_nState, CxButton::STATE_HOVER);
        EXPECT_EQ(::GetCursor(), ::LoadCursorW(nullptr, IDC_HAND));
        EXPECT_EQ(b.SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(b.GetSafeHwnd()), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)),
                  TRUE);
        shot = Shot(b);
        // Without a hover picture the button keeps the picture it drew last.
        EXPECT_EQ(Classify(shot, looks), has_hover ? 2 : 0);
        if (has_hover) Save(shot, std::wstring(L"button_") + c.name + L"_hover");

        b.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(mid));
        EXPECT_EQ(b.m_nState, CxButton::STATE_PRESSED);
        shot = Shot(b);
        EXPECT_EQ(Classify(shot, looks), 1) << "pressed picture";
        Save(shot, std::wstring(L"button_") + c.name + L"_pressed");

        // Released while still over it: normal, not hover, and the standard click.
        b.SendMessage(WM_LBUTTONUP, 0, At(mid));
        EXPECT_EQ(b.m_nState, CxButton::STATE_NORMAL);
        shot = Shot(b);
        EXPECT_EQ(Classify(shot, looks), 0) << "pressed then released shows the normal picture";
        EXPECT_EQ(dlg.clicks[c.id], 1) << "BN_CLICKED reached the parent";
        b.SendMessage(WM_MOUSEMOVE, 0, At(mid));
        // The hover report (1 ms after the move) may come; it must not change the state.
        EXPECT_FALSE(PumpUntil([&] { return b.m_nState != CxButton::STATE_NORMAL; }, 100))
            << "hover is entered once per visit";

        // The pointer leaves: normal, and the next visit hovers again.
        b.SendMessage(WM_MOUSELEAVE);
        EXPECT_FALSE(b.m_bHover);
        EXPECT_FALSE(b.m_bTracking);
        EXPECT_EQ(Classify(Shot(b), looks), 0);
        b.SendMessage(WM_MOUSEMOVE, 0, At(mid));
        EXPECT_TRUE(PumpUntil([&] { return b.m_bHover; }));
        ::SetCursorPos(1270, 1010);
        b.SendMessage(WM_MOUSELEAVE);
        PumpPainted(b);
    }
}

TEST_F(ButtonTest, AStateWithoutAPictureKeepsThePictureDrawnLast) {
    CxButton& b = dlg.close;  // no hover picture
    const auto looks = Looks(b);
    const POINT mid = CentreOf(b);
    b.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(mid));
    ASSERT_EQ(Classify(Shot(b), looks), 1);
    b.SendMessage(WM_MOUSEHOVER, 0, At(mid));  // hover while pressed: id 0
    EXPECT_EQ(b.m_nState, CxButton::STATE_HOVER);
    EXPECT_EQ(Classify(Shot(b), looks), 1) << "the pressed picture stays";
    b.SendMessage(WM_LBUTTONUP, 0, At(mid));
    EXPECT_EQ(Classify(Shot(b), looks), 0);

    // The owner swaps ids at run time (the pale install button while unticked).
    dlg.install.m_nImgNormal = pic::kInstallPale;
    dlg.install.Invalidate();
    const auto pale = Looks(dlg.install);
    EXPECT_EQ(Classify(Shot(dlg.install), pale), 0);
    Save(Shot(dlg.install), L"button_install_pale");
}

// The real X pointer, moved and pressed by xdotool under Xvfb: Wine turns it into the
// mouse messages a person's hand would cause.
TEST_F(ButtonTest, RealPointerFromXdotoolHoversPressesAndClicks) {
    CxButton& b = dlg.browse;
    const auto looks = Looks(b);
    POINT p = CentreOf(b);
    ::ClientToScreen(b, &p);
    const std::wstring script = L"mousemove " + std::to_wstring(p.x) + L" " + std::to_wstring(p.y) +
                                L" sleep 1.5 mousedown 1 sleep 1 mouseup 1 sleep 1 mousemove 1270 1010 sleep 1";
    std::unique_ptr<testsupport::ChildProcess> xdotool;
    try {
        xdotool = std::make_unique<testsupport::ChildProcess>(L"Z:\\usr\\bin\\xdotool", script, false);
    } catch (const std::exception& e) {
        GTEST_SKIP() << "xdotool cannot be started from Wine here: " << e.what();
    }
    ASSERT_TRUE(PumpUntil([&] { return b.m_bHover && b.m_nState == CxButton::STATE_HOVER; }, 8000))
        << "the real pointer over the button gives hover";
    Image shot = Shot(b);
    EXPECT_EQ(Classify(shot, looks), 2);
    Save(shot, L"xdotool_browse_hover");

    ASSERT_TRUE(PumpUntil([&] { return b.m_nState == CxButton::STATE_PRESSED; }, 5000));
    shot = Shot(b);
    EXPECT_EQ(Classify(shot, looks), 1);
    Save(shot, L"xdotool_browse_pressed");

    ASSERT_TRUE(PumpUntil([&] { return dlg.clicks[IDC_BTN_BROWSE] == 1; }, 5000)) << "a real click is a standard BN_CLICKED";
    EXPECT_EQ(b.m_nState, CxButton::STATE_NORMAL);
    EXPECT_EQ(Classify(Shot(b), looks), 0);

    ASSERT_TRUE(PumpUntil([&] { return !b.m_bHover; }, 5000)) << "leaving reports WM_MOUSELEAVE";
    EXPECT_EQ(Classify(Shot(b), looks), 0);
    xdotool->Wait(10000);
}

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
        {0, L"", L"0"},      {5, L"", L"5_fill_18px"}, {42, L"", L"42"},
        {100, L"", L"100"},  {100, L"正在安装程序...", L"100_caption"},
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

// ---- CMemDC ---------------------------------------------------------------------------

TEST(CMemDC, CollectsDrawingAtTheRectangleAndCopiesItOnceAtTheEnd) {
    BITMAPINFO bi{};
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), 64, -40, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    wincore::UniqueMemoryDc target(::CreateCompatibleDC(nullptr));
    wincore::UniqueHBitmap dib(::CreateDIBSection(target.get(), &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
    ASSERT_TRUE(dib);
    wincore::SelectObjectScope select(target.get(), dib.get());
    auto pixel = [&](int x, int y) {
        ::GdiFlush();
        return static_cast<const std::uint32_t*>(bits)[y * 64 + x] & 0xFFFFFF;
    };
    wincore::UniqueHBrush green(::CreateSolidBrush(RGB(0, 200, 0)));
    wincore::UniqueHBrush red(::CreateSolidBrush(RGB(255, 0, 0)));
    const RECT all{0, 0, 64, 40}, rc{10, 10, 50, 30}, spot{20, 15, 30, 25};

    for (bool copy_first : {true, false}) {
        SCOPED_TRACE(copy_first ? "copy first" : "background colour first");
        ::FillRect(target.get(), &all, green.get());
        ::SetBkColor(target.get(), RGB(0, 0, 255));
        {
            CMemDC mem(target.get(), &rc, copy_first);
            EXPECT_TRUE(mem.IsMemDC());
            EXPECT_EQ(::GetBkMode(mem), TRANSPARENT);
            ::FillRect(mem, &spot, red.get());  // the target's logical coordinates
            EXPECT_EQ(pixel(25, 20), 0x00C800u) << "nothing reaches the target before the end";
        }
        EXPECT_EQ(pixel(25, 20), 0xFF0000u) << "drawn at the same logical place";
        EXPECT_EQ(pixel(12, 12), copy_first ? 0x00C800u : 0x0000FFu);
        EXPECT_EQ(pixel(5, 5), 0x00C800u) << "outside the rectangle untouched";
        EXPECT_EQ(pixel(55, 35), 0x00C800u);
    }
}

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
    return static_cast<int>(std::count_if(img.pixels.begin(), img.pixels.end(),
                                          [&](std::uint32_t c) { return Near(c, rgb, 8); }));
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
