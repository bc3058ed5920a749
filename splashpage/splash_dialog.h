#pragma once
// The splash window: a borderless, topmost 600 x 400 tool window, centred, with the
// night background, the wordmark, the slogan, the animated logo and the status text.

#include <cstdint>

#include "appframe/dialog.h"
#include "splash_logic.h"
#include "splash_static.h"
#include "wincore/gdiplus.h"

namespace splashpage {

class CsplashpageDlg : public appframe::Dialog {
public:
    // `splashId`: the registry's id of this splash.
    explicit CsplashpageDlg(std::uint64_t splashId) noexcept;
    ~CsplashpageDlg() override;

    APPFRAME_DECLARE_MESSAGE_MAP()

protected:
    void DoDataExchange(appframe::DataExchange& dx) override;
    BOOL OnInitDialog() override;
    void OnDestroy() override;

private:
    LRESULT OnPaint(WPARAM, LPARAM);
    LRESULT OnTimer(WPARAM, LPARAM);
    LRESULT OnQueryDragIcon(WPARAM, LPARAM);

    std::uint64_t m_splashId;
    // Started first and shut down last: every picture below is released before it.
    wincore::GdiplusSession m_gdiplusToken;
    int m_nWidth = splash::kWidth;
    int m_nHeight = splash::kHeight;
    wincore::ImagePtr m_pBackground;
    wincore::ImagePtr m_pWordmark;
    HICON m_hIcon = nullptr;
    CxStatic m_stcFrames;
    CxStatic m_stcStatus;
};

}  // namespace splashpage
