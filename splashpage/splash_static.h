#pragma once
// The splash's two painted statics: the animated logo and the "正在启动" status text.
// Each paints the part of the dialog's background that lies under it, then its frame or
// its text, double-buffered through GDI+.

#include <array>
#include <memory>

#include "appframe/window.h"
#include "splash_logic.h"
#include "wincore/gdiplus.h"

namespace splashpage {

class CxStatic : public appframe::Wnd {
public:
    CxStatic() = default;
    ~CxStatic() override = default;

    // Backdrop (not owned) and what this static shows.
    void SetBackdrop(Gdiplus::Image* background) noexcept { m_pBkImage = background; }
    void SetTextMode(bool text) noexcept { m_bText = text; }

    int NextFrameId() const noexcept { return m_nFrameId; }
    // Releases every GDI+ object this static holds (before GDI+ shuts down).
    void ReleasePictures() noexcept;

    APPFRAME_DECLARE_MESSAGE_MAP()

private:
    LRESULT OnPaint(WPARAM, LPARAM);
    void PaintLogo(Gdiplus::Graphics& g);
    void PaintStatus(Gdiplus::Graphics& g);
    Gdiplus::Image* Frame(int id);

    // One logo frame: decoded on its first paint and kept, so a tick draws from memory
    // instead of decoding a PNG (the same pictures, in the same order).
    struct FrameSlot {
        wincore::ImagePtr image;
        bool missing = false;  // no such resource: the last frame drawn stays
    };

    Gdiplus::Image* m_pBkImage = nullptr;
    std::array<FrameSlot, splash::kFrameCount> m_frames;
    Gdiplus::Image* m_pFrame = nullptr;  // the frame drawn last, one of m_frames
    std::unique_ptr<Gdiplus::Font> m_font;  // the status text's, made on its first paint
    bool m_bText = false;
    int m_nFrameId = splash::kFirstFrame;
    int m_nTextTick = 0;
};

}  // namespace splashpage
