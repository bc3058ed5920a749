// CUpdateDlg: the job set-up of its constructor, the registry lookup and the version
// probe, and the picture-skinned window: layout, painting, dragging, folding, the
// agreement tick, the folder pickers and the installing animation.

#include "update_dlg.h"

#include <windows.h>

#include <algorithm>
using std::max;
using std::min;
#include <commctrl.h>
#include <objidl.h>
#include <gdiplus.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <vector>

#include "about_dlg.h"
#include "install.h"
#include "install_location.h"
#include "message_box.h"
#include "pngres/png_resource.h"
#include "resource.h"
#include "skin/dialog_layout.h"
#include "skin/progress_layout.h"
#include "update_job.h"
#include "update_settings.h"
#include "user_start.h"
#include "wincore/com.h"
#include "wincore/text.h"
#include "wincore/unique_resource.h"

CUpdateDlg::CUpdateDlg(HWND parent) : Dialog(IDD_UPDATE_DIALOG, parent) {
    m_hIcon = ::LoadIconW(appframe::ResourceModule(), MAKEINTRESOURCEW(IDR_MAINFRAME));
    m_strHost = update::settings::kDefaultUpdateHost;

    const appframe::App* app = appframe::App::Current();
    const std::wstring cmdLine = app ? app->m_lpCmdLine : std::wstring();
    if (cmdLine.empty() || cmdLine.find(appframe::kRestartSwitch) != std::wstring::npos)
        ReadInstallLocation();
    else
        ReadJobFromCommandLine(cmdLine);
}

CUpdateDlg::~CUpdateDlg() {
    // The buttons and the bar borrow the backgrounds: they let go of them before the
    // pictures (declared after the controls, so destroyed first) go.
    for (CxButton* b : {&m_btnInstall, &m_btnBrowse, &m_btnClose, &m_btnMinimize, &m_btnAgreement, &m_btnCustom}) {
        b->ReleasePictures();
        b->m_pBkImage = nullptr;
    }
    m_progress.ReleasePictures();
    m_progress.m_pBkImage = nullptr;
    m_pBackground.reset();
    m_pChoosingBackground.reset();
    m_pVersionFont.reset();
}

void CUpdateDlg::ReadJobFromCommandLine(const std::wstring& cmdLine) {
    update::JobJson json;
    if (!update::ReadJobJson(wincore::WideToUtf8(cmdLine), json)) {
        ShowMessage(L"cmdLine parse failed (0x%.8X)\n", ::GetLastError());
        return;
    }
    m_strUrl = wincore::Utf8ToWide(json.url);
    m_strHost = wincore::Utf8ToWide(json.host);
    if (!update::IsUpdateHostAllowed(m_strHost, update::settings::kDefaultUpdateHost,
                                     update::settings::kAllowedUpdateDomain)) {
        ShowMessage(L"Update host not allowed: %ls", m_strHost.c_str());
        m_strHost.clear();
        return;
    }
    m_strVersion = wincore::Utf8ToWide(json.version);
    m_strPwd = wincore::Utf8ToWide(json.pwd);
    m_strMd5 = wincore::Utf8ToWide(json.md5);
    m_bIsUpdate = json.isUpdate ? 1 : 0;
}

void CUpdateDlg::ReadInstallLocation() {
    std::wstring location;
    switch (LookUpInstallLocation(location)) {
    case InstallLocationLookup::Found:
        m_strInstallLocation = location;
        m_bIsUpdate = 1;
        break;
    case InstallLocationLookup::Missing: break;  // not installed: no message
    case InstallLocationLookup::AccessDenied: ShowMessage(L"%ls", L"请使用管理员身份运行"); break;
    case InstallLocationLookup::OpenFailed: ShowMessage(L"%ls", L"注册表读取错误1"); break;
    case InstallLocationLookup::LocationUnreadable: ShowMessage(L"%ls", L"注册表读取错误3"); break;
    case InstallLocationLookup::VersionUnreadable: ShowMessage(L"%ls", L"注册表读取错误4"); break;
    }
}

void CUpdateDlg::ReadOwnFileVersion() {
    wchar_t path[260] = {};
    if (::GetModuleFileNameW(nullptr, path, 260) == 0) {
        ShowMessage(L"h获取程序的文件路径失败，错误码：%d\n", static_cast<int>(::GetLastError()));
        return;
    }
    DWORD handle = 0;
    const DWORD size = ::GetFileVersionInfoSizeW(path, &handle);
    if (size == 0) {
        ShowMessage(L"获取版本资源长度失败,文件不包含版本信息,错误码：%d\n", static_cast<int>(::GetLastError()));
        return;
    }
    std::vector<BYTE> block(size + 1, 0);
    if (!::GetFileVersionInfoW(path, 0, size, block.data())) {
        ShowMessage(L"获取文件版本信息失败，错误码：%d\n", static_cast<int>(::GetLastError()));
        return;
    }
    void* value = nullptr;
    UINT length = 0;
    if (!::VerQueryValueW(block.data(), L"\\StringFileInfo\\080404b0\\FileVersion", &value, &length))
        ShowMessage(L"%ls", L"请求的程序版本信息不存在。\n");
}

void CUpdateDlg::DoDataExchange(appframe::DataExchange& dx) {
    dx.Control(IDC_PROGRESS, m_progress);
    dx.Control(IDC_BTN_INSTALL, m_btnInstall);
    dx.Control(IDC_BTN_BROWSE, m_btnBrowse);
    dx.Control(IDCANCEL, m_btnClose);
    dx.Control(IDC_BTN_MINIMIZE, m_btnMinimize);
    dx.Control(IDC_BTN_AGREEMENT, m_btnAgreement);
    dx.Control(IDC_BTN_CUSTOM, m_btnCustom);
    dx.Control(IDC_STATIC_1011, m_static1011);
    dx.Control(IDC_STATIC_1003, m_static1003);
}

APPFRAME_BEGIN_MESSAGE_MAP(CUpdateDlg)
    APPFRAME_ON_MESSAGE(WM_SYSCOMMAND, OnSysCommand)
    APPFRAME_ON_MESSAGE(WM_NCHITTEST, OnNcHitTest)
    APPFRAME_ON_MESSAGE(WM_PAINT, OnPaint)
    APPFRAME_ON_MESSAGE(WM_TIMER, OnTimer)
    APPFRAME_ON_MESSAGE(WM_QUERYDRAGICON, OnQueryDragIcon)
    APPFRAME_ON_MESSAGE(WM_ERASEBKGND, OnEraseBkgnd)
    APPFRAME_ON_MESSAGE(WM_UPDATE_INSTALLING, OnInstalling)
    APPFRAME_ON_BN_CLICKED(IDC_BTN_INSTALL, OnInstall)
    APPFRAME_ON_BN_CLICKED(IDC_BTN_MINIMIZE, OnMinimize)
    APPFRAME_ON_BN_CLICKED(IDC_BTN_BROWSE, OnBrowse)
    APPFRAME_ON_BN_CLICKED(IDC_BTN_AGREEMENT, OnAgreement)
    APPFRAME_ON_BN_CLICKED(IDC_BTN_CUSTOM, OnCustomInstall)
APPFRAME_END_MESSAGE_MAP(appframe::Dialog)

BOOL CUpdateDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    m_static1011.PreSubclassWindow();
    m_static1003.PreSubclassWindow();

    HMENU sysMenu = ::GetSystemMenu(m_hWnd, FALSE);
    const std::wstring about = appframe::LoadResString(IDS_ABOUTBOX);
    if (sysMenu && !about.empty()) {
        ::AppendMenuW(sysMenu, MF_SEPARATOR, 0, nullptr);
        ::AppendMenuW(sysMenu, MF_STRING, IDM_ABOUTBOX, about.c_str());
    }
    SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
    SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hIcon));
    ::SetClassLongPtrW(m_hWnd, GCL_STYLE, ::GetClassLongPtrW(m_hWnd, GCL_STYLE) | CS_DROPSHADOW);
    // Every visible child paints all of its own rectangle (the picture controls over
    // their cut-out of the background, the edit box itself), so the dialog's paint
    // leaves them out instead of drawing under them first.
    ::SetWindowLongPtrW(m_hWnd, GWL_STYLE, ::GetWindowLongPtrW(m_hWnd, GWL_STYLE) | WS_CLIPCHILDREN);

    ::MoveWindow(m_hWnd, 0, 0, m_nWidth, m_nHeight, TRUE);
    ::SetWindowLongPtrW(m_hWnd, GWLP_HWNDPARENT, 0);
    ::SetWindowRgn(m_hWnd,
                   ::CreateRoundRectRgn(0, 0, m_nWidth, m_nHeight, update_skin::kCornerEllipse,
                                        update_skin::kCornerEllipse),
                   TRUE);  // the system owns the region from here on
    const auto origin = update_skin::CentreOnScreen(::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN),
                                                    m_nWidth, m_nHeight);
    ::SetWindowPos(m_hWnd, nullptr, origin.x, origin.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW);

    PlaceControls();

    m_btnBrowse.ShowWindow(SW_HIDE);
    ::ShowWindow(GetDlgItem(IDC_EDIT_INSTALL_DIR), SW_HIDE);
    m_progress.ShowWindow(SW_HIDE);

    if (!m_pBackground) {
        m_pBackground = LoadPngResource(update_skin::picture::kBackgroundChoosing);
        for (CxButton* b : {&m_btnInstall, &m_btnBrowse, &m_btnClose, &m_btnMinimize, &m_btnAgreement, &m_btnCustom})
            b->m_pBkImage = m_pBackground.get();
    }

    ReadOwnFileVersion();

    wchar_t programFiles[261] = {};
    const DWORD n = ::GetEnvironmentVariableW(L"ProgramFiles", programFiles, 261);
    if (n > 0 && n <= 260) ::SetDlgItemTextW(m_hWnd, IDC_EDIT_INSTALL_DIR, programFiles);

    if (m_bIsUpdate) OnInstall();
    return TRUE;
}

void CUpdateDlg::PlaceControls() {
    const auto L = update_skin::ComputeDialogLayout(m_nWidth, m_nHeight, m_bCollapsed, m_bAgreed);
    m_progress.MoveWindow(L.progress.rect.x, L.progress.rect.y, L.progress.rect.width, L.progress.rect.height);
    m_progress.m_nBkX = L.progress.rect.x;
    m_progress.m_nBkY = L.progress.rect.y;
    m_btnInstall.Place(L.install);
    m_btnBrowse.Place(L.browse);
    m_btnClose.Place(L.close);
    m_btnMinimize.Place(L.minimize);
    m_btnAgreement.Place(L.agreement);
    m_btnCustom.Place(L.custom);
    ::MoveWindow(GetDlgItem(IDC_EDIT_INSTALL_DIR), L.install_dir.rect.x, L.install_dir.rect.y,
                 L.install_dir.rect.width, L.install_dir.rect.height, TRUE);
    // The template's owner-drawn statics have no role: outside the window they cover
    // nothing, so neither they nor the dialog ever draw for them.
    for (int i = 0; i < 7; ++i) {
        const auto& r = L.empty_statics[i];
        ::MoveWindow(GetDlgItem(IDC_STATIC_1004 + i), r.x, r.y, r.width, r.height, FALSE);
    }
}

void CUpdateDlg::OnDestroy() {
    // The worker keeps its own copy of the job and talks only to window handles, so
    // nothing is to be done for it here; the dialog object may go away freely.
    m_install.reset();
}

namespace {
// The directory box as the installation directory: its text made a full path, or
// empty when it cannot be one. A double quote is refused outright: the directory goes
// into the installer's command line between double quotes.
std::wstring FullInstallDir(HWND box) {
    const int length = ::GetWindowTextLengthW(box);
    std::wstring text(static_cast<size_t>(length > 0 ? length : 0) + 1, L'\0');
    text.resize(static_cast<size_t>(::GetWindowTextW(box, text.data(), static_cast<int>(text.size()))));
    if (text.empty() || !update::InstallBoxTextIsSafe(text)) return {};
    wchar_t full[MAX_PATH] = {};
    const DWORD n = ::GetFullPathNameW(text.c_str(), MAX_PATH, full, nullptr);
    if (n == 0 || n >= MAX_PATH) return {};
    return full;
}
}  // namespace

void CUpdateDlg::OnInstall() {
    // The flow runs once per run: a second request (a queued click, the automatic
    // start) while it runs is ignored.
    if (m_pInstallThread) return;
    const std::wstring dir = FullInstallDir(GetDlgItem(IDC_EDIT_INSTALL_DIR));
    if (dir.empty() || (!::PathIsDirectoryW(dir.c_str()) && !::PathIsRootW(dir.c_str()))) {
        appframe::AppMessageBox(L"无效的目录，请重新选择", MB_OK);
        return;
    }
    if (!m_bCollapsed) SetOptionsCollapsed(true);

    m_progress.ShowWindow(SW_SHOW);
    m_btnBrowse.ShowWindow(SW_HIDE);
    m_btnAgreement.ShowWindow(SW_HIDE);
    m_btnCustom.ShowWindow(SW_HIDE);
    m_btnInstall.ShowWindow(SW_HIDE);
    ::ShowWindow(GetDlgItem(IDC_EDIT_INSTALL_DIR), SW_HIDE);

    // The choosing background stays loaded: the close and minimize buttons draw their
    // backdrop from it until the end.
    if (m_pBackground) m_pChoosingBackground = std::move(m_pBackground);
    m_pBackground = LoadPngResource(update_skin::picture::kBackgroundInstalling);
    m_progress.SetBackdrop(m_pBackground.get(), m_progress.m_nBkX, m_progress.m_nBkY);
    Invalidate();

    m_install = std::make_shared<InstallContext>();
    m_install->host = m_strHost;
    m_install->url = m_strUrl;
    m_install->md5 = m_strMd5;
    m_install->installLocation = m_strInstallLocation;
    m_install->isUpdate = m_bIsUpdate != 0;
    m_install->installDirBox = dir;
    m_install->dialog = m_hWnd;
    m_install->progress = m_progress.GetSafeHwnd();
    auto* param = new std::shared_ptr<InstallContext>(m_install);
    m_pInstallThread = appframe::BeginThread(&InstallThreadProc, param);
    if (!m_pInstallThread) delete param;
}

LRESULT CUpdateDlg::OnInstalling(WPARAM, LPARAM) {
    m_btnMinimize.ShowWindow(SW_HIDE);
    m_btnClose.ShowWindow(SW_HIDE);
    SetTimer(TIMER_INSTALLING, 1000);
    return 0;
}

void CUpdateDlg::OnCancel() {
    // Esc, Alt+F4, the system menu's close and WM_CLOSE all end up here. Once the
    // installer is being proved and run, the window stays until the flow ends the
    // program: closing it would leave the installer alone and the client unstarted. A
    // flow that failed a check lets the window close again (while it tells why).
    if (m_install && m_install->installing && InstallFlowRunning()) return;
    Dialog::OnCancel();
}

void CUpdateDlg::SetOptionsCollapsed(bool bCollapse) {
    m_bCollapsed = bCollapse;
    const int show = bCollapse ? SW_HIDE : SW_SHOW;
    m_btnBrowse.ShowWindow(show);
    ::ShowWindow(GetDlgItem(IDC_EDIT_INSTALL_DIR), show);
    m_nHeight = update_skin::HeightAfterFold(m_nHeight, bCollapse);
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, m_nWidth, m_nHeight, SWP_NOMOVE | SWP_NOZORDER);
    ::SetWindowRgn(m_hWnd,
                   ::CreateRoundRectRgn(0, 0, m_nWidth, m_nHeight, update_skin::kCornerEllipse,
                                        update_skin::kCornerEllipse),
                   TRUE);
    const auto L = update_skin::ComputeDialogLayout(m_nWidth, m_nHeight, m_bCollapsed, m_bAgreed);
    m_btnAgreement.Place(L.agreement);
    m_btnCustom.Place(L.custom);
    m_btnAgreement.Invalidate();
    m_btnCustom.Invalidate();
    Invalidate();
}

void CUpdateDlg::OnCustomInstall() { SetOptionsCollapsed(!m_bCollapsed); }

void CUpdateDlg::OnAgreement() {
    m_bAgreed = !m_bAgreed;
    const auto L = update_skin::ComputeDialogLayout(m_nWidth, m_nHeight, m_bCollapsed, m_bAgreed);
    m_btnInstall.SetPictures(L.install.pictures);  // 143 ticked, 144 pale
    m_btnInstall.EnableWindow(m_bAgreed ? TRUE : FALSE);
    m_btnAgreement.SetPictures(L.agreement.pictures);
    m_btnAgreement.Invalidate();
    m_btnInstall.Invalidate();
    // Opened by the user's own shell, not by this elevated program: the browser runs at
    // the user's level. Without a desktop shell the page is not opened at all.
    StartForSignedInUser(update::settings::kAgreementUrl, L"");
}

void CUpdateDlg::OnMinimize() { PostMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0); }

namespace {
bool PickFolder(HWND owner, const wchar_t* title, UINT flags, std::wstring& out) {
    // The new-style picker hosts COM objects.
    const wincore::ComApartment com;
    wchar_t display[MAX_PATH] = {};
    BROWSEINFOW bi{};
    bi.hwndOwner = owner;
    bi.pszDisplayName = display;
    bi.lpszTitle = title;
    bi.ulFlags = flags;
    PIDLIST_ABSOLUTE pidl = ::SHBrowseForFolderW(&bi);
    if (!pidl) return false;
    wchar_t path[MAX_PATH] = {};
    const bool ok = ::SHGetPathFromIDListW(pidl, path) != FALSE;
    ::CoTaskMemFree(pidl);
    if (ok) out = path;
    return ok;
}
}  // namespace

void CUpdateDlg::OnBrowse() {
    std::wstring path;
    if (PickFolder(m_hWnd, L"请选择安装路径：",
                   BIF_RETURNONLYFSDIRS | BIF_DONTGOBELOWDOMAIN | BIF_EDITBOX | BIF_NEWDIALOGSTYLE, path))
        ::SetDlgItemTextW(m_hWnd, IDC_EDIT_INSTALL_DIR, path.c_str());
}

void CUpdateDlg::OnOK() {
    std::wstring path;
    if (PickFolder(m_hWnd, L"请选择需要打包的目录：", 0, path))
        ::SetDlgItemTextW(m_hWnd, IDC_EDIT_INSTALL_DIR, path.c_str());
    else
        appframe::AppMessageBox(L"无效的目录，请重新选择", MB_OK);
}

LRESULT CUpdateDlg::OnSysCommand(WPARAM wParam, LPARAM lParam) {
    if ((wParam & 0xFFF0) == IDM_ABOUTBOX) {
        CAboutDlg about(m_hWnd);
        about.DoModal();
        return 0;
    }
    return DefWindowProc(WM_SYSCOMMAND, wParam, lParam);
}

LRESULT CUpdateDlg::OnNcHitTest(WPARAM wParam, LPARAM lParam) {
    RECT rc;
    ::GetClientRect(m_hWnd, &rc);
    ::MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<POINT*>(&rc), 2);
    const POINT pt{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    if (::PtInRect(&rc, pt)) return HTCAPTION;
    return DefWindowProc(WM_NCHITTEST, wParam, lParam);
}

LRESULT CUpdateDlg::OnPaint(WPARAM, LPARAM) {
    const wincore::PaintScope paint(m_hWnd);
    const HDC dc = paint.dc();
    if (::IsIconic(m_hWnd)) {
        RECT rc;
        ::GetClientRect(m_hWnd, &rc);
        const int cx = ::GetSystemMetrics(SM_CXICON), cy = ::GetSystemMetrics(SM_CYICON);
        ::DrawIcon(dc, (rc.right - cx + 1) / 2, (rc.bottom - cy + 1) / 2, m_hIcon);
    } else {
        Gdiplus::Bitmap buffer(m_nWidth, m_nHeight, PixelFormat32bppARGB);
        {
            Gdiplus::Graphics g(&buffer);
            g.Clear(Gdiplus::Color(update_skin::kDialogClear));
            g.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
            if (m_pBackground)
                g.DrawImage(m_pBackground.get(), 0, 0, 0, 0, m_nWidth, m_nHeight, Gdiplus::UnitPixel);
            // The font is made once: looking a family up by name costs more than the
            // whole rest of the paint.
            if (!m_pVersionFont) {
                Gdiplus::FontFamily family(L"新宋体");
                m_pVersionFont = std::make_unique<Gdiplus::Font>(
                    &family, static_cast<Gdiplus::REAL>(update_skin::kVersionTextSize), Gdiplus::FontStyleBold,
                    Gdiplus::UnitPixel);
            }
            g.SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAlias);
            Gdiplus::SolidBrush white(Gdiplus::Color(0xFFFFFFFF));
            g.DrawString(m_strVersion.c_str(), -1, m_pVersionFont.get(),
                         Gdiplus::PointF(static_cast<Gdiplus::REAL>(update_skin::kVersionTextOrigin.x),
                                         static_cast<Gdiplus::REAL>(update_skin::kVersionTextOrigin.y)),
                         &white);
        }
        Gdiplus::Graphics screen(dc);
        screen.DrawImage(&buffer, 0, 0);
    }
    return 0;
}

LRESULT CUpdateDlg::OnTimer(WPARAM wParam, LPARAM) {
    if (wParam != TIMER_INSTALLING) return 0;
    const auto step = update_skin::NextInstallingStep(m_progress.m_nAnimStep);
    if (!step.valid) return 0;
    // The progress control draws the caption under the bar once it is full.
    m_progress.m_strCaption.assign(step.caption);
    m_progress.m_nAnimStep = step.next_step;
    m_progress.Invalidate();
    return 0;
}

LRESULT CUpdateDlg::OnQueryDragIcon(WPARAM, LPARAM) { return reinterpret_cast<LRESULT>(m_hIcon); }

// The dialog's paint covers its whole client area, so erasing first would only show
// the dialog colour for a moment (a grey frame around the picture while it repaints).
LRESULT CUpdateDlg::OnEraseBkgnd(WPARAM, LPARAM) { return TRUE; }
