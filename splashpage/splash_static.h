#pragma once
// The splash's two painted statics: the animated logo and the "正在启动" status text.
// Each paints the part of the dialog's background that lies under it, then its frame or
// its text, double-buffered through GDI+.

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
    void ReleasePictures() noexcept { m_pFrame.reset(); }

    APPFRAME_DECLARE_MESSAGE_MAP()

private:
    LRESULT OnPaint(WPARAM, LPARAM);
    void PaintLogo(Gdiplus::Graphics& g);
    void PaintStatus(Gdiplus::Graphics& g);

    Gdiplus::Image* m_pBkImage = nullptr;
    wincore::ImagePtr m_pFrame;
    bool m_bText = false;
    int m_nFrameId = splash::kFirstFrame;
    int m_nTextTick = 0;
};

}  // namespace splashpage
