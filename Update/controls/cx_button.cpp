#include "controls/cx_button.h"

#include "wincore/unique_resource.h"
#include "pngres/png_resource.h"

namespace update {

APPFRAME_BEGIN_MESSAGE_MAP(CxButton)
APPFRAME_ON_MESSAGE(WM_PAINT, OnPaint)
APPFRAME_ON_MESSAGE(WM_MOUSEMOVE, OnMouseMove)
APPFRAME_ON_MESSAGE(WM_MOUSEHOVER, OnMouseHover)
APPFRAME_ON_MESSAGE(WM_MOUSELEAVE, OnMouseLeave)
APPFRAME_ON_MESSAGE(WM_SETCURSOR, OnSetCursor)
APPFRAME_ON_MESSAGE(WM_LBUTTONDOWN, OnLButtonDown)
APPFRAME_ON_MESSAGE(WM_LBUTTONUP, OnLButtonUp)
APPFRAME_END_MESSAGE_MAP(appframe::Wnd)

void CxButton::Place(const update_skin::Placement& p) noexcept {
    MoveWindow(p.rect.x, p.rect.y, p.rect.width, p.rect.height, TRUE);
    // The position in the parent is also the offset into the backdrop, so the two must change
    // together.
    m_nBkX = p.rect.x;
    m_nBkY = p.rect.y;
    SetPictures(p.pictures);
}

void CxButton::SetPictures(const update_skin::ButtonPictures& p) noexcept {
    m_nImgNormal = p.normal;
    m_nImgPressed = p.pressed;
    m_nImgHover = p.hover;
}

// Only the pointer is kept, so the image must stay alive for as long as the button may paint.
void CxButton::SetBackdrop(Gdiplus::Image* backdrop, int x, int y) noexcept {
    m_pBkImage = backdrop;
    m_nBkX = x;
    m_nBkY = y;
}

void CxButton::SetMouse(const update_skin::ButtonMouse& m) noexcept {
    m_nState = m.state;
    m_bHover = m.hover;
    m_bTracking = m.tracking;
}

LRESULT CxButton::OnPaint(WPARAM, LPARAM) {
    wincore::PaintScope paint(m_hWnd);
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    const INT w = client.right, h = client.bottom;
    if (w <= 0 || h <= 0) return 0;

    Gdiplus::Bitmap buffer(w, h, PixelFormat32bppARGB);
    Gdiplus::Graphics g(&buffer);
    g.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
    if (m_pBkImage) {
        // Copies the part of the backdrop that lies under the button: at (20, 30) with size 100 x
        // 40, columns 20 to 119 and rows 30 to 69.
        g.DrawImage(m_pBkImage, Gdiplus::Rect(0, 0, w, h), m_nBkX, m_nBkY, w, h, Gdiplus::UnitPixel);
    }

    // A state without a picture (id 0, or no such resource) keeps the one drawn last.
    const std::uint32_t id = update_skin::PictureForState(m_nState, {m_nImgNormal, m_nImgPressed, m_nImgHover});
    // The upper limit matters because the cast to WORD would turn 0x10001 into resource 1.
    if (id != 0 && id <= 0xFFFF) {
        if (auto picture = LoadPngResource(static_cast<WORD>(id))) m_pStateImage = std::move(picture);
    }
    if (m_pStateImage) {
        // The explicit pixel size stops GDI+ from scaling the picture by its stored resolution.
        g.DrawImage(m_pStateImage.get(), 0, 0, static_cast<INT>(m_pStateImage->GetWidth()),
                    static_cast<INT>(m_pStateImage->GetHeight()));
    }

    Gdiplus::Graphics screen(paint.dc());
    screen.Clear(Gdiplus::Color(0));
    screen.DrawImage(&buffer, 0, 0, w, h);
    return 0;
}

LRESULT CxButton::OnMouseMove(WPARAM, LPARAM) {
    auto m = Mouse();
    if (update_skin::NeedsTracking(m)) {
        // Tracking requests are one-shot, so they have to be made again after the mouse leaves. A
        // hover time of 1 ms brings WM_MOUSEHOVER almost at once.
        TRACKMOUSEEVENT tme{sizeof tme, TME_HOVER | TME_LEAVE, m_hWnd, 1};
        update_skin::TrackingRequested(m, ::TrackMouseEvent(&tme) != FALSE);
        SetMouse(m);
        ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
    }
    return Default();
}

LRESULT CxButton::OnMouseHover(WPARAM, LPARAM) {
    auto m = Mouse();
    if (update_skin::MouseHover(m)) {
        SetMouse(m);
        Invalidate(TRUE);
    }
    return Default();
}

LRESULT CxButton::OnMouseLeave(WPARAM, LPARAM) {
    auto m = Mouse();
    update_skin::MouseLeave(m);
    SetMouse(m);
    Invalidate(TRUE);
    return 0;
}

// Always handled: the standard procedure would put the arrow back over the button.
LRESULT CxButton::OnSetCursor(WPARAM, LPARAM) { return TRUE; }

LRESULT CxButton::OnLButtonDown(WPARAM, LPARAM) {
    auto m = Mouse();
    update_skin::LeftButtonDown(m);
    // Stored before Default, so that a repaint during the standard handling already sees the new
    // state.
    SetMouse(m);
    Invalidate(TRUE);
    return Default();
}

LRESULT CxButton::OnLButtonUp(WPARAM, LPARAM) {
    auto m = Mouse();
    update_skin::LeftButtonUp(m);
    SetMouse(m);
    Invalidate(TRUE);
    return Default();
}

}  // namespace update
