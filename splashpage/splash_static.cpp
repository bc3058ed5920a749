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

void CxStatic::ReleasePictures() noexcept {
    m_pFrame = nullptr;
    for (auto& slot : m_frames) slot = FrameSlot{};
    m_font.reset();
}

Gdiplus::Image* CxStatic::Frame(int id) {
    if (id < splash::kFirstFrame || id > splash::kLastFrame) return nullptr;
    FrameSlot& slot = m_frames[static_cast<size_t>(id - splash::kFirstFrame)];
    if (!slot.image && !slot.missing) {
        slot.image = LoadPngResource(static_cast<WORD>(id));
        slot.missing = !slot.image;
    }
    return slot.image.get();
}

void CxStatic::PaintLogo(Gdiplus::Graphics& g) {
    if (m_pBkImage) g.DrawImage(m_pBkImage, 0, 0, splash::kFrameBox.x, splash::kFrameBox.y, splash::kFrameBox.width,
                                 splash::kFrameBox.height, Gdiplus::UnitPixel);

    // A frame that cannot be loaded keeps the last one on screen.
    if (Gdiplus::Image* frame = Frame(m_nFrameId)) m_pFrame = frame;
    m_nFrameId = splash::NextFrameId(m_nFrameId);

    if (m_pFrame)
        g.DrawImage(m_pFrame, 0, 0, static_cast<INT>(m_pFrame->GetWidth()),
                    static_cast<INT>(m_pFrame->GetHeight()));
}

void CxStatic::PaintStatus(Gdiplus::Graphics& g) {
    if (m_pBkImage) g.DrawImage(m_pBkImage, 0, 0, splash::kStatusBox.x, splash::kStatusBox.y, splash::kStatusBox.width,
                                 splash::kStatusBox.height, Gdiplus::UnitPixel);

    const splash::StatusPaint step = splash::StatusTextForTick(m_nTextTick);
    if (!m_font) {
        // Looking the family up is a font enumeration: once, not on every tick.
        Gdiplus::FontFamily family(L"Microsoft YaHei");
        m_font = std::make_unique<Gdiplus::Font>(&family, static_cast<Gdiplus::REAL>(splash::kStatusTextSize),
                                                 Gdiplus::FontStyleBold, Gdiplus::UnitPixel);
    }
    Gdiplus::SolidBrush brush(Gdiplus::Color(splash::kTextColour));
    g.SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAlias);
    const std::wstring text(step.text);
    g.DrawString(text.c_str(), static_cast<INT>(text.size()), m_font.get(), Gdiplus::PointF(0, 0), &brush);
    m_nTextTick = step.next_tick;
}

}  // namespace splashpage
