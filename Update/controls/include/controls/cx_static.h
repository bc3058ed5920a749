#pragma once
// CxStatic: an owner-drawn static text. It draws its text in its own font and colours,
// wraps it into lines (update_skin's WrapLines), honours the static's alignment and
// ellipsis styles, and takes a ".bmp" file dropped on it as its stretched background.
// All drawing goes through CMemDC (one copy to the screen per paint).
//
// Binding: dx.Control(IDC_STATIC_1011, m_static). The control initialises itself (style, font,
// text, drop target) when the first message reaches it after binding, or when the
// owner calls PreSubclassWindow() itself.
//
// It paints on its own WM_PAINT (building the DRAWITEMSTRUCT the static would send
// its parent), so the owner need not reflect WM_DRAWITEM; an owner that reflects it as
// OCM_DRAWITEM (0x202B) gets the same drawing.

#include <string>

#include <windows.h>

#include "appframe/window.h"
#include "wincore/unique_resource.h"

namespace update {

class CxStatic : public appframe::Wnd {
public:
    // WM_DRAWITEM as a parent reflects it back to the control.
    static constexpr UINT OCM_DRAWITEM = 0x2000 + WM_DRAWITEM;  // OCM__BASE + WM_DRAWITEM

    CxStatic() noexcept;
    ~CxStatic() override = default;

    // Style to owner-draw, font, text and drop target, once per bound window.
    void PreSubclassWindow();
    void DrawItem(const DRAWITEMSTRUCT& dis);

    std::wstring m_strText;
    DWORD m_dwStyle = 0;  // the style as it was when bound
    COLORREF m_crText;
    COLORREF m_crBack;
    wincore::UniqueHBrush m_pBackBrush;  // solid brush of m_crBack
    bool m_bMultiLine = true;
    wincore::UniqueHFont m_font;
    bool m_bBitmap = false;
    wincore::UniqueHBitmap m_hBitmap;  // the dropped bitmap
    BITMAP m_bmInfo{};
    std::wstring m_strBitmapFile;

    APPFRAME_DECLARE_MESSAGE_MAP()

protected:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    LRESULT OnPaint(WPARAM, LPARAM);
    LRESULT OnReflectedDrawItem(WPARAM, LPARAM);
    LRESULT OnEraseBkgnd(WPARAM, LPARAM);
    LRESULT OnSetText(WPARAM, LPARAM);
    LRESULT OnSetFont(WPARAM, LPARAM);
    LRESULT OnSize(WPARAM, LPARAM);
    LRESULT OnDropFiles(WPARAM, LPARAM);

    void MakeFontFrom(HFONT font);
    void DrawLines(HDC dc, const RECT& rc);

    HWND m_hInitialised = nullptr;  // the window PreSubclassWindow ran for
};

}  // namespace update
