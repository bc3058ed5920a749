// CxButton: its pictures for normal, pressed and hover from real mouse messages and the
// real X pointer.

#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "controls_dialog.h"
#include "controls_pixels.h"
#include "resource.h"
#include "testsupport/process.h"
#include "testsupport/wait.h"
#include "testsupport/window_capture.h"

namespace update_controls_test {
namespace {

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
        EXPECT_EQ(
            b.SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(b.GetSafeHwnd()), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)),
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

    ASSERT_TRUE(PumpUntil([&] { return dlg.clicks[IDC_BTN_BROWSE] == 1; }, 5000))
        << "a real click is a standard BN_CLICKED";
    EXPECT_EQ(b.m_nState, CxButton::STATE_NORMAL);
    EXPECT_EQ(Classify(Shot(b), looks), 0);

    ASSERT_TRUE(PumpUntil([&] { return !b.m_bHover; }, 5000)) << "leaving reports WM_MOUSELEAVE";
    EXPECT_EQ(Classify(Shot(b), looks), 0);
    xdotool->Wait(10000);
}

}  // namespace
}  // namespace update_controls_test
