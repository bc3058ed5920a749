#include "controls/mem_dc.h"

namespace update::CXStaticSpace {
namespace {

bool IsPrinting(HDC dc) noexcept {
    const int tech = ::GetDeviceCaps(dc, TECHNOLOGY);
    return tech == DT_RASPRINTER || tech == DT_PLOTTER;
}

}  // namespace

CMemDC::CMemDC(HDC target, const RECT* rect, bool copyFirst) noexcept : m_pDC(target) {
    m_bMemDC = !IsPrinting(target);
    if (rect) {
        m_rect = *rect;
    } else {
        ::GetClipBox(target, &m_rect);
    }

    if (m_bMemDC) {
        m_memDC.reset(::CreateCompatibleDC(target));
        RECT device = m_rect;
        ::LPtoDP(target, reinterpret_cast<POINT*>(&device), 2);
        if (m_memDC) {
            m_bitmap.reset(::CreateCompatibleBitmap(target, device.right - device.left, device.bottom - device.top));
        }
        if (!m_memDC || !m_bitmap) {
            // No memory for the buffer: draw straight into the target instead.
            m_bitmap.reset();
            m_memDC.reset();
            m_bMemDC = false;
        } else {
            m_oldBitmap = ::SelectObject(m_memDC.get(), m_bitmap.get());
            ::SetMapMode(m_memDC.get(), ::GetMapMode(target));
            SIZE ext{};
            ::GetWindowExtEx(target, &ext);
            ::SetWindowExtEx(m_memDC.get(), ext.cx, ext.cy, nullptr);
            ::GetViewportExtEx(target, &ext);
            ::SetViewportExtEx(m_memDC.get(), ext.cx, ext.cy, nullptr);
            ::SetWindowOrgEx(m_memDC.get(), m_rect.left, m_rect.top, nullptr);
        }
    }
    m_hDC = m_bMemDC ? m_memDC.get() : target;

    ::SetBkMode(m_hDC, TRANSPARENT);
    const int w = m_rect.right - m_rect.left, h = m_rect.bottom - m_rect.top;
    if (copyFirst) {
        if (m_bMemDC) ::BitBlt(m_hDC, m_rect.left, m_rect.top, w, h, target, m_rect.left, m_rect.top, SRCCOPY);
    } else {
        wincore::UniqueHBrush back(::CreateSolidBrush(::GetBkColor(target)));
        if (back) ::FillRect(m_hDC, &m_rect, back.get());
    }
}

CMemDC::~CMemDC() {
    if (m_bMemDC) {
        ::BitBlt(m_pDC, m_rect.left, m_rect.top, m_rect.right - m_rect.left, m_rect.bottom - m_rect.top, m_hDC,
                 m_rect.left, m_rect.top, SRCCOPY);
        ::SelectObject(m_memDC.get(), m_oldBitmap);
    }
    // The bitmap and the memory context go with their wrappers; a printer context was
    // only borrowed.
}

}  // namespace update::CXStaticSpace
