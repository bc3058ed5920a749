#include "splash_dialog.h"

#include "appframe/module.h"
#include "pngres/png_resource.h"
#include "resource.h"
#include "splash_logic.h"
#include "splash_registry.h"

namespace splashpage {
APPFRAME_BEGIN_MESSAGE_MAP(CsplashpageDlg)
APPFRAME_ON_MESSAGE(WM_PAINT, OnPaint)
APPFRAME_ON_MESSAGE(WM_TIMER, OnTimer)
APPFRAME_ON_MESSAGE(WM_QUERYDRAGICON, OnQueryDragIcon)
APPFRAME_END_MESSAGE_MAP(appframe::Dialog)

CsplashpageDlg::CsplashpageDlg(std::uint64_t splashId) noexcept
    : Dialog(IDD_SPLASHPAGE_DIALOG),
      m_splashId(splashId),
      m_hIcon(::LoadIconW(appframe::ResourceModule(), MAKEINTRESOURCEW(IDR_MAINFRAME))) {}

CsplashpageDlg::~CsplashpageDlg() {
    // The statics' frames and the dialog's pictures go before GDI+ shuts down.
    m_stcFrames.ReleasePictures();
    m_stcStatus.ReleasePictures();
    m_pBackground.reset();
    m_pWordmark.reset();
}

void CsplashpageDlg::DoDataExchange(appframe::DataExchange& dx) {
    dx.Control(IDC_FRAMES, m_stcFrames);
    dx.Control(IDC_STATUS, m_stcStatus);
}

BOOL CsplashpageDlg::OnInitDialog() {
    Dialog::OnInitDialog();

    SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
    SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hIcon));
    SetTimer(splash::kTimerId, splash::kTimerPeriodMs);

    // No caption, border or taskbar button: a plain tool window.
    ::SetWindowLongPtrW(m_hWnd, GWL_STYLE, 0);
    ::SetWindowLongPtrW(m_hWnd, GWL_EXSTYLE, 0);
    ::SetWindowLongPtrW(m_hWnd, GWL_EXSTYLE, ::GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE) | WS_EX_TOOLWINDOW);
    ::SetMenu(m_hWnd, nullptr);

    MoveWindow(0, 0, m_nWidth, m_nHeight);
    ::SetWindowLongPtrW(m_hWnd, GWLP_HWNDPARENT, 0);

    // The system owns the region once it is set; one it refused is still ours.
    wincore::UniqueHRgn region(
        ::CreateRoundRectRgn(0, 0, m_nWidth, m_nHeight, splash::kCornerEllipse, splash::kCornerEllipse));
    if (region && ::SetWindowRgn(m_hWnd, region.get(), TRUE)) (void)region.release();

    // A CloseDialog that came while the splash was starting ends it here, before it is
    // shown. The window is destroyed now: a dialog whose template is visible may still be
    // shown once its initialisation returns, even after EndDialog (Wine's does).
    if (!SplashRegistry::Instance().WindowCreated(m_splashId, m_hWnd)) {
        EndDialog(IDCANCEL);
        ::DestroyWindow(m_hWnd);
        return FALSE;
    }

    const int x = (::GetSystemMetrics(SM_CXSCREEN) - m_nWidth) / 2;
    const int y = (::GetSystemMetrics(SM_CYSCREEN) - m_nHeight) / 2;
    ::SetWindowPos(m_hWnd, HWND_TOPMOST, x, y, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW | SWP_FRAMECHANGED);

    if (!m_pBackground) m_pBackground = LoadPngResource(IDB_BACKGROUND);
    if (!m_pWordmark) m_pWordmark = LoadPngResource(IDB_WORDMARK);

    m_stcFrames.MoveWindow(splash::kFrameBox.x, splash::kFrameBox.y, splash::kFrameBox.width, splash::kFrameBox.height);
    m_stcFrames.SetBackdrop(m_pBackground.get());
    m_stcFrames.SetTextMode(false);
    m_stcStatus.MoveWindow(splash::kStatusBox.x, splash::kStatusBox.y, splash::kStatusBox.width,
                           splash::kStatusBox.height);
    m_stcStatus.SetBackdrop(m_pBackground.get());
    m_stcStatus.SetTextMode(true);

    // The first paint now, with the pictures in place: a CloseDialog handled right after
    // this never closes a window that was shown unpainted.
    ::UpdateWindow(m_hWnd);
    return TRUE;
}

void CsplashpageDlg::OnDestroy() {
    KillTimer(splash::kTimerId);
    SplashRegistry::Instance().WindowGone(m_splashId, m_hWnd);
}

LRESULT CsplashpageDlg::OnPaint(WPARAM, LPARAM) {
    const wincore::PaintScope paint(m_hWnd);
    const HDC dc = paint.dc();
    {
        Gdiplus::Bitmap buffer(m_nWidth, m_nHeight, PixelFormat32bppARGB);
        Gdiplus::Graphics g(&buffer);
        g.Clear(Gdiplus::Color(splash::kClearColour));
        g.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
        if (m_pBackground) g.DrawImage(m_pBackground.get(), 0, 0, 0, 0, 600, 400, Gdiplus::UnitPixel);
        if (m_pWordmark)
            g.DrawImage(m_pWordmark.get(), splash::kWordmarkX, splash::kWordmarkY, splash::kWordmarkSource.x,
                        splash::kWordmarkSource.y, splash::kWordmarkSource.width, splash::kWordmarkSource.height,
                        Gdiplus::UnitPixel);

        Gdiplus::FontFamily family(L"Microsoft YaHei");
        Gdiplus::Font font(&family, splash::kSloganSize, Gdiplus::FontStyleBold, Gdiplus::UnitPixel);
        Gdiplus::SolidBrush brush(Gdiplus::Color(splash::kTextColour));
        g.SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAlias);
        const std::wstring slogan(splash::kSlogan);
        g.DrawString(slogan.c_str(), static_cast<INT>(slogan.size()), &font,
                     Gdiplus::PointF(splash::kSloganX, splash::kSloganY), &brush);

        Gdiplus::Graphics screen(dc);
        screen.DrawImage(&buffer, 0, 0);
    }
    return 0;
}

LRESULT CsplashpageDlg::OnTimer(WPARAM, LPARAM) {
    m_stcFrames.Invalidate(TRUE);
    m_stcStatus.Invalidate(TRUE);
    return 0;
}

LRESULT CsplashpageDlg::OnQueryDragIcon(WPARAM, LPARAM) { return reinterpret_cast<LRESULT>(m_hIcon); }

}  // namespace splashpage
