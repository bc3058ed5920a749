#include "controls/cx_static.h"

#include <shellapi.h>

#include "wincore/shell.h"
#include "wincore/unique_resource.h"
#include "controls/mem_dc.h"
#include "skin/text_wrap.h"

namespace update {

APPFRAME_BEGIN_MESSAGE_MAP(CxStatic)
APPFRAME_ON_MESSAGE(WM_PAINT, OnPaint)
APPFRAME_ON_MESSAGE(CxStatic::OCM_DRAWITEM, OnReflectedDrawItem)
APPFRAME_ON_MESSAGE(WM_ERASEBKGND, OnEraseBkgnd)
APPFRAME_ON_MESSAGE(WM_SETTEXT, OnSetText)
APPFRAME_ON_MESSAGE(WM_SETFONT, OnSetFont)
APPFRAME_ON_MESSAGE(WM_SIZE, OnSize)
APPFRAME_ON_MESSAGE(WM_DROPFILES, OnDropFiles)
APPFRAME_END_MESSAGE_MAP(appframe::Wnd)

CxStatic::CxStatic() noexcept
    : m_crText(::GetSysColor(COLOR_WINDOWTEXT)),
      m_crBack(::GetSysColor(COLOR_BTNFACE)),
      m_pBackBrush(::CreateSolidBrush(m_crBack)) {}

LRESULT CxStatic::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (m_hInitialised != m_hWnd && msg != WM_NCDESTROY) PreSubclassWindow();
    return Wnd::WindowProc(msg, wParam, lParam);
}

void CxStatic::PreSubclassWindow() {
    if (!m_hWnd || m_hInitialised == m_hWnd) return;
    m_hInitialised = m_hWnd;

    m_dwStyle = static_cast<DWORD>(::GetWindowLongPtrW(m_hWnd, GWL_STYLE));
    ::SetWindowLongPtrW(m_hWnd, GWL_STYLE, static_cast<LONG_PTR>(update_skin::OwnerDrawStyle(m_dwStyle)));

    HFONT font = reinterpret_cast<HFONT>(::SendMessageW(m_hWnd, WM_GETFONT, 0, 0));
    if (!font) font = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
    if (!font) font = static_cast<HFONT>(::GetStockObject(ANSI_VAR_FONT));
    MakeFontFrom(font);

    m_strText = GetWindowText();
    ::DragAcceptFiles(m_hWnd, TRUE);
    Invalidate();
}

void CxStatic::MakeFontFrom(HFONT font) {
    LOGFONTW lf{};
    if (font && ::GetObjectW(font, sizeof lf, &lf) == sizeof lf) m_font.reset(::CreateFontIndirectW(&lf));
}

LRESULT CxStatic::OnPaint(WPARAM, LPARAM) {
    wincore::PaintScope paint(m_hWnd);
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_STATIC;
    dis.CtlID = static_cast<UINT>(::GetDlgCtrlID(m_hWnd));
    dis.itemAction = ODA_DRAWENTIRE;
    dis.hwndItem = m_hWnd;
    dis.hDC = paint.dc();
    ::GetClientRect(m_hWnd, &dis.rcItem);
    DrawItem(dis);
    return 0;
}

LRESULT CxStatic::OnReflectedDrawItem(WPARAM, LPARAM lParam) {
    if (lParam) DrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
    return TRUE;
}

LRESULT CxStatic::OnEraseBkgnd(WPARAM, LPARAM) { return FALSE; }

void CxStatic::DrawItem(const DRAWITEMSTRUCT& dis) {
    HDC target = dis.hDC;
    const RECT rc = dis.rcItem;
    ::SetBkColor(target, m_crBack);
    CXStaticSpace::CMemDC mem(target, &rc, false);

    if (m_bBitmap && m_hBitmap) {
        RECT client{};
        ::GetClientRect(m_hWnd, &client);
        wincore::UniqueMemoryDc source(::CreateCompatibleDC(mem));
        if (source) {
            wincore::SelectObjectScope select(source.get(), m_hBitmap.get());
            ::SetStretchBltMode(mem, COLORONCOLOR);
            ::StretchBlt(mem, 0, 0, client.right, client.bottom, source.get(), 0, 0, m_bmInfo.bmWidth - 1,
                         m_bmInfo.bmHeight - 1, SRCCOPY);
        }
    } else {
        ::FillRect(mem, &rc, m_pBackBrush.get());
    }

    wincore::SelectObjectScope font(mem,
                                    m_font ? static_cast<HGDIOBJ>(m_font.get()) : ::GetStockObject(DEFAULT_GUI_FONT));
    const COLORREF oldColour = ::SetTextColor(mem, m_crText);
    DrawLines(mem, rc);
    ::SetTextColor(mem, oldColour);
}

void CxStatic::DrawLines(HDC dc, const RECT& rc) {
    const std::uint32_t flags = update_skin::DrawTextFlagsForStyle(m_dwStyle, m_strText);
    const auto extent = [dc](std::wstring_view s) {
        SIZE size{};
        ::GetTextExtentPoint32W(dc, s.data(), static_cast<int>(s.size()), &size);
        return static_cast<int>(size.cx);
    };
    const auto lines = update_skin::WrapLines(m_strText, rc.right - rc.left, m_bMultiLine, extent);
    TEXTMETRICW tm{};
    ::GetTextMetricsW(dc, &tm);
    const auto rects = update_skin::LineRects({rc.left, rc.top, rc.right, rc.bottom}, lines.size(),
                                              static_cast<int>(tm.tmHeight), m_dwStyle);
    for (size_t i = 0; i < lines.size() && i < rects.size(); ++i) {
        RECT r{rects[i].left, rects[i].top, rects[i].right, rects[i].bottom};
        ::DrawTextW(dc, lines[i].c_str(), static_cast<int>(lines[i].size()), &r, flags);
    }
}

LRESULT CxStatic::OnSetText(WPARAM, LPARAM) {
    const LRESULT result = Default();
    m_strText = GetWindowText();
    // The standard static draws an owner-drawn text by asking its parent; this one
    // paints itself, so the new text shows on the next paint.
    Invalidate();
    return result;
}

LRESULT CxStatic::OnSetFont(WPARAM wParam, LPARAM) {
    const LRESULT result = Default();
    MakeFontFrom(reinterpret_cast<HFONT>(wParam));
    Invalidate();
    return result;
}

LRESULT CxStatic::OnSize(WPARAM, LPARAM) {
    const LRESULT result = Default();
    Invalidate();
    return result;
}

LRESULT CxStatic::OnDropFiles(WPARAM wParam, LPARAM) {
    wincore::UniqueHDrop drop(reinterpret_cast<HDROP>(wParam));
    if (::DragQueryFileW(drop.get(), 0xFFFFFFFF, nullptr, 0) != 1) return 0;
    wchar_t path[MAX_PATH + 1] = {};
    const UINT n = ::DragQueryFileW(drop.get(), 0, path, MAX_PATH);
    const std::wstring file(path, n);
    if (!update_skin::IsBitmapFileName(file)) return 0;

    m_strBitmapFile = file;
    wincore::UniqueHBitmap bitmap(
        static_cast<HBITMAP>(::LoadImageW(nullptr, file.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE)));
    if (!bitmap) return 0;
    m_bBitmap = true;
    m_hBitmap = std::move(bitmap);
    ::GetObjectW(m_hBitmap.get(), sizeof m_bmInfo, &m_bmInfo);
    Invalidate();
    return 0;
}

}  // namespace update
