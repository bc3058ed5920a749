#include "splash_static.h"

#include <cstddef>

#include "splash_logic.h"
#include "pngres/png_resource.h"

namespace splashpage {

APPFRAME_BEGIN_MESSAGE_MAP(CxStatic)
APPFRAME_ON_MESSAGE(WM_PAINT, OnPaint)
APPFRAME_END_MESSAGE_MAP(appframe::Wnd)

namespace {
// Every pixel fully opaque: then copying the picture equals blending it.
bool IsOpaque(Gdiplus::Bitmap& picture) {
    const Gdiplus::Rect all(0, 0, static_cast<INT>(picture.GetWidth()), static_cast<INT>(picture.GetHeight()));
    Gdiplus::BitmapData data{};
    if (picture.LockBits(&all, Gdiplus::ImageLockModeRead, PixelFormat32bppARGB, &data) != Gdiplus::Ok) return false;
    bool opaque = true;
    for (UINT y = 0; y < data.Height && opaque; ++y) {
        const auto* row = static_cast<const BYTE*>(data.Scan0) + static_cast<std::ptrdiff_t>(y) * data.Stride;
        for (UINT x = 0; x < data.Width && opaque; ++x) opaque = row[x * 4 + 3] == 0xFF;
    }
    picture.UnlockBits(&data);
    return opaque;
}
}  // namespace

LRESULT CxStatic::OnPaint(WPARAM, LPARAM) {
    const wincore::PaintScope paint(m_hWnd);
    const HDC dc = paint.dc();
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    if (client.right != m_pictureSize.cx || client.bottom != m_pictureSize.cy) {
        DropFinishedPictures();
        m_pictureSize = {client.right, client.bottom};
    }
    Finished& finished = m_bText ? NextStatusPicture() : NextLogoPicture();
    if (!finished.picture) {
        auto buffer = wincore::MakeGdiplus<Gdiplus::Bitmap>(client.right, client.bottom, PixelFormat32bppARGB);
        if (!buffer) return 0;  // no memory for the picture: this paint shows nothing new
        {
            Gdiplus::Graphics g(buffer.get());
            g.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
            if (m_bText)
                PaintStatus(g);
            else
                PaintLogo(g);
        }
        if (IsOpaque(*buffer)) {
            HBITMAP bitmap = nullptr;
            if (buffer->GetHBITMAP(Gdiplus::Color(0, 0, 0), &bitmap) == Gdiplus::Ok) finished.opaque.reset(bitmap);
        }
        finished.picture = std::move(buffer);
    }
    wincore::UniqueMemoryDc memory(finished.opaque ? ::CreateCompatibleDC(dc) : nullptr);
    if (memory) {
        const HGDIOBJ old = ::SelectObject(memory.get(), finished.opaque.get());
        ::BitBlt(dc, 0, 0, client.right, client.bottom, memory.get(), 0, 0, SRCCOPY);
        ::SelectObject(memory.get(), old);
    } else {
        Gdiplus::Graphics screen(dc);
        screen.DrawImage(finished.picture.get(), 0, 0);
    }
    return 0;
}

void CxStatic::DropFinishedPictures() noexcept {
    for (auto& f : m_logoPictures) f = Finished{};
    for (auto& f : m_statusPictures) f = Finished{};
}

void CxStatic::ReleasePictures() noexcept {
    DropFinishedPictures();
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

CxStatic::Finished& CxStatic::NextLogoPicture() {
    // A frame that cannot be loaded keeps the last one on screen.
    if (Gdiplus::Image* frame = Frame(m_nFrameId)) {
        m_pFrame = frame;
        m_nShownFrame = m_nFrameId;
    }
    m_nFrameId = splash::NextFrameId(m_nFrameId);
    return m_pFrame ? m_logoPictures[static_cast<size_t>(m_nShownFrame - splash::kFirstFrame)]
                    : m_logoPictures[splash::kFrameCount];
}

CxStatic::Finished& CxStatic::NextStatusPicture() {
    const splash::StatusPaint step = splash::StatusTextForTick(m_nTextTick);
    m_nTextTick = step.next_tick;
    m_statusText = step.text;
    const size_t dots = step.text.size() - splash::kStatusBase.size();
    return m_statusPictures[dots < m_statusPictures.size() ? dots : 0];
}

void CxStatic::PaintLogo(Gdiplus::Graphics& g) {
    if (m_pBkImage)
        g.DrawImage(m_pBkImage, 0, 0, splash::kFrameBox.x, splash::kFrameBox.y, splash::kFrameBox.width,
                    splash::kFrameBox.height, Gdiplus::UnitPixel);
    if (m_pFrame)
        g.DrawImage(m_pFrame, 0, 0, static_cast<INT>(m_pFrame->GetWidth()), static_cast<INT>(m_pFrame->GetHeight()));
}

void CxStatic::PaintStatus(Gdiplus::Graphics& g) {
    if (m_pBkImage)
        g.DrawImage(m_pBkImage, 0, 0, splash::kStatusBox.x, splash::kStatusBox.y, splash::kStatusBox.width,
                    splash::kStatusBox.height, Gdiplus::UnitPixel);
    if (!m_font) {
        // Looking the family up is a font enumeration: once, not on every tick.
        Gdiplus::FontFamily family(L"Microsoft YaHei");
        m_font = wincore::MakeGdiplus<Gdiplus::Font>(&family, static_cast<Gdiplus::REAL>(splash::kStatusTextSize),
                                                     Gdiplus::FontStyleBold, Gdiplus::UnitPixel);
    }
    Gdiplus::SolidBrush brush(Gdiplus::Color(splash::kTextColour));
    g.SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAlias);
    const std::wstring text(m_statusText);
    g.DrawString(text.c_str(), static_cast<INT>(text.size()), m_font.get(), Gdiplus::PointF(0, 0), &brush);
}

}  // namespace splashpage
