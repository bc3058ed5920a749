#include "splash_static.h"

#include "splash_logic.h"
#include "png_resource.h"

namespace splashpage {

APPFRAME_BEGIN_MESSAGE_MAP(CxStatic)
    APPFRAME_ON_MESSAGE(WM_PAINT, OnPaint)
APPFRAME_END_MESSAGE_MAP(appframe::Wnd)

LRESULT CxStatic::OnPaint(WPARAM, LPARAM) {
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(m_hWnd, &ps);
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    {
        Gdiplus::Bitmap buffer(client.right, client.bottom, PixelFormat32bppARGB);
        Gdiplus::Graphics g(&buffer);
        g.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
        if (m_bText)
            PaintStatus(g);
        else
            PaintLogo(g);
        Gdiplus::Graphics screen(dc);
        screen.DrawImage(&buffer, 0, 0);
    }
    ::EndPaint(m_hWnd, &ps);
    return 0;
}

void CxStatic::PaintLogo(Gdiplus::Graphics& g) {
    if (m_pBkImage) g.DrawImage(m_pBkImage, 0, 0, splash::kFrameBox.x, splash::kFrameBox.y, splash::kFrameBox.width,
                                 splash::kFrameBox.height, Gdiplus::UnitPixel);

    // A frame that cannot be loaded keeps the last one on screen.
    if (auto frame = LoadPngResource(static_cast<WORD>(m_nFrameId))) m_pFrame = std::move(frame);
    m_nFrameId = splash::NextFrameId(m_nFrameId);

    if (m_pFrame)
        g.DrawImage(m_pFrame.get(), 0, 0, static_cast<INT>(m_pFrame->GetWidth()),
                    static_cast<INT>(m_pFrame->GetHeight()));
}

void CxStatic::PaintStatus(Gdiplus::Graphics& g) {
    if (m_pBkImage) g.DrawImage(m_pBkImage, 0, 0, splash::kStatusBox.x, splash::kStatusBox.y, splash::kStatusBox.width,
                                 splash::kStatusBox.height, Gdiplus::UnitPixel);

    const splash::StatusPaint step = splash::StatusTextForTick(m_nTextTick);
    Gdiplus::FontFamily family(L"Microsoft YaHei");
    Gdiplus::Font font(&family, splash::kStatusTextSize, Gdiplus::FontStyleBold, Gdiplus::UnitPixel);
    Gdiplus::SolidBrush brush(Gdiplus::Color(splash::kTextColour));
    g.SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAlias);
    const std::wstring text(step.text);
    g.DrawString(text.c_str(), static_cast<INT>(text.size()), &font, Gdiplus::PointF(0, 0), &brush);
    m_nTextTick = step.next_tick;
}

}  // namespace splashpage
