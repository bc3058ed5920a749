// CUpdateDlg's surface: dragging by any point, the paint of the background and the
// version text (double-buffered through GDI+), the installing caption's animation.

#include "update_dlg.h"

#include <windows.h>

#include <algorithm>
using std::max;
using std::min;
#include <objidl.h>
#include <gdiplus.h>

#include "controls/skin_font.h"
#include "skin/dialog_layout.h"
#include "skin/progress_layout.h"
#include "wincore/unique_resource.h"

namespace update {

LRESULT CUpdateDlg::OnNcHitTest(WPARAM wParam, LPARAM lParam) {
    RECT rc;
    ::GetClientRect(m_hWnd, &rc);
    ::MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<POINT*>(&rc), 2);
    const POINT pt{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    if (::PtInRect(&rc, pt)) return HTCAPTION;
    return DefWindowProc(WM_NCHITTEST, wParam, lParam);
}

LRESULT CUpdateDlg::OnPaint(WPARAM, LPARAM) {
    const wincore::PaintScope paint(m_hWnd);
    const HDC dc = paint.dc();
    if (::IsIconic(m_hWnd)) {
        RECT rc;
        ::GetClientRect(m_hWnd, &rc);
        const int cx = ::GetSystemMetrics(SM_CXICON), cy = ::GetSystemMetrics(SM_CYICON);
        ::DrawIcon(dc, (rc.right - cx + 1) / 2, (rc.bottom - cy + 1) / 2, m_hIcon);
    } else {
        Gdiplus::Bitmap buffer(m_nWidth, m_nHeight, PixelFormat32bppARGB);
        {
            Gdiplus::Graphics g(&buffer);
            g.Clear(Gdiplus::Color(update_skin::kDialogClear));
            g.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
            if (m_pBackground) g.DrawImage(m_pBackground.get(), 0, 0, 0, 0, m_nWidth, m_nHeight, Gdiplus::UnitPixel);
            // The font is made once: looking a family up by name costs more than the
            // whole rest of the paint. A system without the skin's family draws the
            // text in one it has.
            if (!m_pVersionFont)
                m_pVersionFont = MakeSkinFont(kSkinFontFamily, static_cast<float>(update_skin::kVersionTextSize),
                                              Gdiplus::FontStyleBold);
            g.SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAlias);
            Gdiplus::SolidBrush white(Gdiplus::Color(0xFFFFFFFF));
            if (m_pVersionFont)
                g.DrawString(m_job.version.c_str(), -1, m_pVersionFont.get(),
                             Gdiplus::PointF(static_cast<Gdiplus::REAL>(update_skin::kVersionTextOrigin.x),
                                             static_cast<Gdiplus::REAL>(update_skin::kVersionTextOrigin.y)),
                             &white);
        }
        Gdiplus::Graphics screen(dc);
        screen.DrawImage(&buffer, 0, 0);
    }
    return 0;
}

LRESULT CUpdateDlg::OnTimer(WPARAM wParam, LPARAM) {
    if (wParam != TIMER_INSTALLING) return 0;
    const auto step = update_skin::NextInstallingStep(m_progress.m_nAnimStep);
    if (!step.valid) return 0;
    // The progress control draws the caption under the bar once it is full.
    m_progress.m_strCaption.assign(step.caption);
    m_progress.m_nAnimStep = step.next_step;
    m_progress.Invalidate();
    return 0;
}

LRESULT CUpdateDlg::OnQueryDragIcon(WPARAM, LPARAM) { return reinterpret_cast<LRESULT>(m_hIcon); }

// The dialog's paint covers its whole client area, so erasing first would only show
// the dialog colour for a moment (a grey frame around the picture while it repaints).
LRESULT CUpdateDlg::OnEraseBkgnd(WPARAM, LPARAM) { return TRUE; }

}  // namespace update
