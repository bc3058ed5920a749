#pragma once
// The updater's skinned controls on a real dialog of this test program (its own
// template, with the updater's pictures), under Wine and Xvfb. What a person would see
// is read back from each control's own device context and compared with the pictures
// composed independently here; every state is saved as a PNG screenshot.
//
// The dialog every test file of update_controls_test shows its controls on, and the
// pumping and shots the tests take of it.

#include <windows.h>
#include <commctrl.h>

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "appframe/dialog.h"
#include "controls/cx_button.h"
#include "controls/cx_progress_ctrl.h"
#include "controls/cx_static.h"
#include "pngres/png_resource.h"
#include "resource.h"
#include "skin/dialog_layout.h"
#include "testsupport/wait.h"
#include "testsupport/window_capture.h"
#include "wincore/gdiplus.h"
#include "wincore/unique_resource.h"

namespace update_controls_test {

using testsupport::Image;
using update::CxButton;
using update::CxProgressCtrl;
using update::CxStatic;
namespace pic = update_skin::picture;

constexpr UINT kIddControls = 300;

using testsupport::PumpMessages;
using testsupport::PumpUntil;

// True while the window or one of its visible children still has something to paint.
inline bool NeedsPaint(HWND hwnd) {
    if (::GetUpdateRect(hwnd, nullptr, FALSE)) return true;
    for (HWND c = ::GetWindow(hwnd, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT))
        if (::IsWindowVisible(c) && NeedsPaint(c)) return true;
    return false;
}

// Runs this thread's messages until every paint of `hwnd` and its children is done.
inline void PumpPainted(HWND hwnd) {
    EXPECT_TRUE(PumpUntil([&] { return !NeedsPaint(hwnd); }, 5000));
}

// A control's client area as painted now (pending paints done first).
inline Image Shot(HWND hwnd) {
    ::UpdateWindow(hwnd);
    PumpMessages();
    return testsupport::CaptureWindow(hwnd, true);
}

inline void Save(const Image& img, const std::wstring& name) {
    testsupport::SaveScreenshot(img, L"update_controls_" + name);
}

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

inline POINT CentreOf(HWND hwnd) {
    RECT r{};
    ::GetClientRect(hwnd, &r);
    return {r.right / 2, r.bottom / 2};
}

inline LPARAM At(POINT p) { return MAKELPARAM(p.x, p.y); }

}  // namespace update_controls_test
