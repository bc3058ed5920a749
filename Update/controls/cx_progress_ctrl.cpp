#include "controls/cx_progress_ctrl.h"

#include <commctrl.h>

#include "wincore/unique_resource.h"
#include "pngres/png_resource.h"
#include "skin/dialog_layout.h"
#include "skin/progress_layout.h"
#include "skin/rounded_bar.h"

namespace update {

namespace {

// The segments must come in drawing order: GDI+ joins the end of each to the start of the next
// with a straight line, and FillPath closes the figure.
void FillOutline(Gdiplus::Graphics& g, const update_skin::RoundedOutline& outline, const Gdiplus::Color& colour) {
    Gdiplus::GraphicsPath path(Gdiplus::FillModeAlternate);
    for (const auto& s : outline) {
        if (s.kind == update_skin::PathSegment::Kind::kLine) {
            path.AddLine(s.x1, s.y1, s.x2, s.y2);
        } else {
            path.AddArc(s.x, s.y, s.size, s.size, s.start, s.sweep);
        }
    }
    Gdiplus::SolidBrush brush(colour);
    g.FillPath(&brush, &path);
}

}  // namespace

void DrawRoundedBar(Gdiplus::Graphics& g, float x, float y, float width, float height, float radius,
                    Gdiplus::Color track, Gdiplus::Color fill, double fraction) {
    const auto bar = update_skin::ComputeRoundedBar(x, y, width, height, radius, fraction);
    // The track goes first because the fill is painted over it; has_fill is false when there is no
    // filled part to draw.
    FillOutline(g, bar.track, track);
    if (bar.has_fill) FillOutline(g, bar.fill, fill);
}

APPFRAME_BEGIN_MESSAGE_MAP(CxProgressCtrl)
APPFRAME_ON_MESSAGE(WM_PAINT, OnPaint)
APPFRAME_END_MESSAGE_MAP(appframe::Wnd)

LRESULT CxProgressCtrl::OnPaint(WPARAM, LPARAM) {
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    wincore::PaintScope paint(m_hWnd);
    const INT w = client.right, h = client.bottom;
    if (w <= 0 || h <= 0) return 0;

    const int pos = static_cast<int>(SendMessage(PBM_GETPOS));
    PBRANGE range{};
    SendMessage(PBM_GETRANGE, FALSE, reinterpret_cast<LPARAM>(&range));

    Gdiplus::Bitmap buffer(w, h, PixelFormat32bppARGB);
    Gdiplus::Graphics g(&buffer);
    g.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
    if (m_pBkImage) {
        g.DrawImage(m_pBkImage, Gdiplus::Rect(0, 0, w, h), m_nBkX, m_nBkY, w, h, Gdiplus::UnitPixel);
    }

    if (!m_pIndicator) m_pIndicator = LoadPngResource(update_skin::picture::kIndicator);
    const INT iw = m_pIndicator ? static_cast<INT>(m_pIndicator->GetWidth()) : 0;
    const INT ih = m_pIndicator ? static_cast<INT>(m_pIndicator->GetHeight()) : 0;

    const auto p = update_skin::ComputeProgressPaint(pos, range.iLow, range.iHigh, w, iw, ih, m_strCaption);
    if (m_pIndicator) g.DrawImage(m_pIndicator.get(), p.indicator.x, p.indicator.y, iw, ih);

    DrawRoundedBar(g, static_cast<float>(p.bar.x), static_cast<float>(p.bar.y), static_cast<float>(p.bar.width),
                   static_cast<float>(p.bar.height), update_skin::kBarRadius, Gdiplus::Color(update_skin::kBarTrack),
                   Gdiplus::Color(update_skin::kBarFill), p.fraction);

    if (p.draw_text && (!m_pFont || m_fontMadeFor != m_fontFamily)) {
        // Looking a family up by name costs more than the rest of the paint: once.
        m_pFont = MakeSkinFont(m_fontFamily.c_str(), static_cast<float>(update_skin::kProgressTextSize),
                               Gdiplus::FontStyleRegular);
        m_fontMadeFor = m_fontFamily;
    }
    if (p.draw_text && m_pFont) {
        Gdiplus::SolidBrush white(Gdiplus::Color(0xFFFFFFFF));
        g.SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAlias);
        g.DrawString(
            p.text.c_str(), static_cast<INT>(p.text.size()), m_pFont.get(),
            Gdiplus::PointF(static_cast<Gdiplus::REAL>(p.text_origin.x), static_cast<Gdiplus::REAL>(p.text_origin.y)),
            &white);
    }

    Gdiplus::Graphics screen(paint.dc());
    screen.DrawImage(&buffer, 0, 0, w, h);
    return 0;
}

}  // namespace update
