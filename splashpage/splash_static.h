#pragma once
// The splash's two painted statics: the animated logo and the "正在启动" status text.
// Each paints the part of the dialog's background that lies under it, then its frame or
// its text, double-buffered through GDI+.

#include <array>
#include <memory>
#include <string_view>

#include "appframe/window.h"
#include "splash_logic.h"
#include "wincore/gdiplus.h"
#include "wincore/unique_resource.h"

namespace splashpage {

class CxStatic : public appframe::Wnd {
public:
    CxStatic() = default;
    ~CxStatic() override = default;

    // Backdrop (not owned) and what this static shows.
    void SetBackdrop(Gdiplus::Image* background) noexcept {
        m_pBkImage = background;
        DropFinishedPictures();
    }
    void SetTextMode(bool text) noexcept { m_bText = text; }

    int NextFrameId() const noexcept { return m_nFrameId; }
    // Releases every GDI+ object this static holds (before GDI+ shuts down).
    void ReleasePictures() noexcept;

    APPFRAME_DECLARE_MESSAGE_MAP()

private:
    LRESULT OnPaint(WPARAM, LPARAM);
    // A finished picture; an opaque one also as a GDI bitmap, copied to the screen by
    // BitBlt (the same pixels as drawing it through GDI+, at a fraction of the cost).
    struct Finished {
        std::unique_ptr<Gdiplus::Bitmap> picture;
        wincore::UniqueHBitmap opaque;
    };
    // Advance the animation by one paint; the slot of the finished picture it shows.
    Finished& NextLogoPicture();
    Finished& NextStatusPicture();
    // Compose what a paint shows: the backdrop's cut-out, then the frame or the text.
    void PaintLogo(Gdiplus::Graphics& g);
    void PaintStatus(Gdiplus::Graphics& g);
    Gdiplus::Image* Frame(int id);
    void DropFinishedPictures() noexcept;

    // One logo frame: decoded on its first paint and kept.
    struct FrameSlot {
        wincore::ImagePtr image;
        bool missing = false;  // no such resource: the last frame drawn stays
    };

    Gdiplus::Image* m_pBkImage = nullptr;
    std::array<FrameSlot, splash::kFrameCount> m_frames;
    Gdiplus::Image* m_pFrame = nullptr;     // the frame drawn last, one of m_frames
    int m_nShownFrame = 0;                  // its id
    std::unique_ptr<Gdiplus::Font> m_font;  // the status text's, made on its first paint
    // The finished pictures: backdrop and logo frame (one per frame, and one with no frame
    // yet), backdrop and status text (one per number of dots), each composed on its first
    // paint exactly as a paint composes it. A tick then only copies one to the screen:
    // the same pictures in the same order, without decoding or composing them again.
    std::array<Finished, splash::kFrameCount + 1> m_logoPictures;
    std::array<Finished, 4> m_statusPictures;
    std::wstring_view m_statusText;
    SIZE m_pictureSize{};
    bool m_bText = false;
    int m_nFrameId = splash::kFirstFrame;
    int m_nTextTick = 0;
};

}  // namespace splashpage
