#pragma once
// CxProgressCtrl: the standard progress bar (range, position and the PBM_ messages
// stay the standard control's) painted as a small picture sliding along a rounded
// blue track, a rounded white fill, and the percentage, or the caption once full, in
// large white text, over the cut-out of the owner's background picture.
//
// Binding: dx.Control(IDC_PROGRESS, m_progress); then m_progress.SetBackdrop(bg, 145, 120).
// The worker thread drives it with SendMessage(PBM_SETRANGE / PBM_SETPOS).

#include <memory>
#include <string>

#include "appframe/window.h"
#include "controls/skin_font.h"
#include "wincore/gdiplus.h"

namespace update {

class CxProgressCtrl : public appframe::Wnd {
public:
    CxProgressCtrl() = default;
    ~CxProgressCtrl() override = default;

    void SetBackdrop(Gdiplus::Image* backdrop, int x, int y) noexcept {
        m_pBkImage = backdrop;
        m_nBkX = x;
        m_nBkY = y;
    }
    // Drops the indicator and the text's font (before GDI+ shuts down, if the window
    // outlives it).
    void ReleasePictures() noexcept {
        m_pIndicator.reset();
        m_pFont.reset();
    }

    Gdiplus::Image* m_pBkImage = nullptr;  // the owner's background; not owned
    int m_nBkX = 0;
    int m_nBkY = 0;
    wincore::ImagePtr m_pIndicator;  // "PNG" 130, loaded on the first paint and kept
    int m_nAnimStep = 3;             // the owner's installing animation, 1..3
    std::wstring m_strCaption;       // shown under the bar at 100 and more
    // The text's family; a system without it draws the text in one it has (skin_font.h).
    std::wstring m_fontFamily = kSkinFontFamily;

    APPFRAME_DECLARE_MESSAGE_MAP()

private:
    LRESULT OnPaint(WPARAM, LPARAM);

    // Made on the first paint with text, for the family it was made from.
    std::unique_ptr<Gdiplus::Font> m_pFont;
    std::wstring m_fontMadeFor;
};

// The rounded track, and over it the rounded fill up to x + width * fraction; a fill
// no wider than two radii is left out.
void DrawRoundedBar(Gdiplus::Graphics& g, float x, float y, float width, float height, float radius,
                    Gdiplus::Color track, Gdiplus::Color fill, double fraction);

}  // namespace update
