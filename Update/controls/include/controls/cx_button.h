#pragma once
// CxButton: a push button drawn from pictures, one per state (normal, pressed, hover),
// over the cut-out of the owner's background picture that lies under it, so the
// button looks transparent. The mouse states come from update_skin's ButtonMouse;
// pressing, capture and BN_CLICKED stay the standard button's.
//
// Binding: dx.Control(IDC_BTN_INSTALL, m_btnInstall) in the owner's DoDataExchange.
// Then, before the first paint and whenever another look is wanted:
//     m_btnInstall.m_pBkImage = background;  m_btnInstall.m_nBkX = x; m_btnInstall.m_nBkY = y;
//     m_btnInstall.m_nImgNormal = 143; ...   (or Place(), which does both with a layout)

#include <cstdint>

#include "appframe/window.h"
#include "skin/button_state.h"
#include "skin/dialog_layout.h"
#include "wincore/gdiplus.h"

namespace update {

class CxButton : public appframe::Wnd {
public:
    static constexpr int STATE_NORMAL = update_skin::kStateNormal;
    static constexpr int STATE_PRESSED = update_skin::kStatePressed;
    static constexpr int STATE_HOVER = update_skin::kStateHover;

    CxButton() = default;
    ~CxButton() override = default;

    // Moves the button to `p.rect` (in the owner's client area, which is also the
    // backdrop's coordinate space), takes the same point as its cut-out, and its
    // three picture ids; nothing else. Does not repaint by itself when hidden.
    void Place(const update_skin::Placement& p) noexcept;
    void SetPictures(const update_skin::ButtonPictures& p) noexcept;
    void SetBackdrop(Gdiplus::Image* backdrop, int x, int y) noexcept;
    // Drops the picture drawn last (before GDI+ shuts down, if the window outlives it).
    void ReleasePictures() noexcept { m_pStateImage.reset(); }

    Gdiplus::Image* m_pBkImage = nullptr;  // the owner's background; not owned
    wincore::ImagePtr m_pStateImage;       // the picture drawn last
    int m_nBkX = 0;
    int m_nBkY = 0;
    int m_nState = STATE_NORMAL;
    std::uint32_t m_nImgNormal = 0;
    std::uint32_t m_nImgPressed = 0;
    std::uint32_t m_nImgHover = 0;
    bool m_bTracking = false;  // hover/leave tracking requested
    bool m_bHover = false;     // hover entered since the pointer came in

    APPFRAME_DECLARE_MESSAGE_MAP()

private:
    LRESULT OnPaint(WPARAM, LPARAM);
    LRESULT OnMouseMove(WPARAM, LPARAM);
    LRESULT OnMouseHover(WPARAM, LPARAM);
    LRESULT OnMouseLeave(WPARAM, LPARAM);
    LRESULT OnSetCursor(WPARAM, LPARAM);
    LRESULT OnLButtonDown(WPARAM, LPARAM);
    LRESULT OnLButtonUp(WPARAM, LPARAM);

    update_skin::ButtonMouse Mouse() const noexcept { return {m_nState, m_bHover, m_bTracking}; }
    void SetMouse(const update_skin::ButtonMouse& m) noexcept;
};

}  // namespace update
