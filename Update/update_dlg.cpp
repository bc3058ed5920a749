// CUpdateDlg: the picture-skinned window while the user chooses: layout, folding, the
// agreement tick, the folder pickers; and the start of the install flow. Its paint is in
// update_dlg_paint.cpp; the job it carries comes from job_source.

#include "update_dlg.h"

#include <windows.h>

#include <commctrl.h>
#include <shlobj.h>
#include <knownfolders.h>

#include "about_dlg.h"
#include "failure_text.h"
#include "folder_check.h"
#include "folder_picker.h"
#include "install.h"
#include "job_source.h"
#include "message_box.h"
#include "pngres/png_resource.h"
#include "resource.h"
#include "skin/dialog_layout.h"
#include "update_settings.h"
#include "user_start.h"
#include "version_resource.h"
#include "wincore/com.h"

namespace update {

namespace {
// The program's own command line, as the framework read it.
std::wstring ProgramCommandLine() {
    const appframe::App* app = appframe::App::Current();
    return app ? app->m_lpCmdLine : std::wstring();
}

// The directory box's text, whole.
std::wstring BoxText(HWND box) {
    const int length = ::GetWindowTextLengthW(box);
    std::wstring text(static_cast<size_t>(length > 0 ? length : 0) + 1, L'\0');
    text.resize(static_cast<size_t>(::GetWindowTextW(box, text.data(), static_cast<int>(text.size()))));
    return text;
}

// The program-files folder of this build's width, as the system knows it (never the
// caller's environment): where the client is installed unless the user chooses.
std::wstring DefaultInstallDir() {
#ifdef _WIN64
    const KNOWNFOLDERID& folder = FOLDERID_ProgramFiles;
#else
    const KNOWNFOLDERID& folder = FOLDERID_ProgramFilesX86;
#endif
    wincore::UniqueCoTaskMem<PWSTR> path;
    if (FAILED(::SHGetKnownFolderPath(folder, 0, nullptr, path.put())) || !path) return {};
    return path.get();
}
}  // namespace

CUpdateDlg::CUpdateDlg(HWND parent)
    : Dialog(IDD_UPDATE_DIALOG, parent),
      m_job(ReadUpdateJob(ProgramCommandLine())),
      m_hIcon(::LoadIconW(appframe::ResourceModule(), MAKEINTRESOURCEW(IDR_MAINFRAME))) {}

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

void CUpdateDlg::DoDataExchange(appframe::DataExchange& dx) {
    dx.Control(IDC_PROGRESS, m_progress);
    dx.Control(IDC_BTN_INSTALL, m_btnInstall);
    dx.Control(IDC_BTN_BROWSE, m_btnBrowse);
    dx.Control(IDCANCEL, m_btnClose);
    dx.Control(IDC_BTN_MINIMIZE, m_btnMinimize);
    dx.Control(IDC_BTN_AGREEMENT, m_btnAgreement);
    dx.Control(IDC_BTN_CUSTOM, m_btnCustom);
    dx.Control(IDC_STATIC_1011, m_hiddenStatics[0]);
    dx.Control(IDC_STATIC_1003, m_hiddenStatics[1]);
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
    for (CxStatic& s : m_hiddenStatics) s.PreSubclassWindow();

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
    ::SetWindowRgn(
        m_hWnd,
        ::CreateRoundRectRgn(0, 0, m_nWidth, m_nHeight, update_skin::kCornerEllipse, update_skin::kCornerEllipse),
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

    CheckOwnFileVersion();

    if (const std::wstring programFiles = DefaultInstallDir(); !programFiles.empty())
        ::SetDlgItemTextW(m_hWnd, IDC_EDIT_INSTALL_DIR, programFiles.c_str());

    if (m_job.isUpdate) OnInstall();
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
    ::MoveWindow(GetDlgItem(IDC_EDIT_INSTALL_DIR), L.install_dir.rect.x, L.install_dir.rect.y, L.install_dir.rect.width,
                 L.install_dir.rect.height, TRUE);
    // The template's owner-drawn statics have no role: outside the window they cover
    // nothing, so neither they nor the dialog ever draw for them.
    for (int i = 0; i < 7; ++i) {
        const auto& r = L.empty_statics[i];
        ::MoveWindow(GetDlgItem(IDC_STATIC_1004 + i), r.x, r.y, r.width, r.height, FALSE);
    }
}

void CUpdateDlg::OnInstall() {
    // The flow runs once per run: a second request (a queued click, the automatic
    // start) while it runs is ignored.
    if (m_pInstallThread) return;
    // A fully qualified existing directory (a bare drive is its root) with no link on the
    // way to it; the user can correct anything else and press again.
    const InstallDirCheck check = CheckInstallDir(BoxText(GetDlgItem(IDC_EDIT_INSTALL_DIR)));
    if (check.result == InstallDirCheck::Result::Invalid) {
        appframe::AppMessageBox(L"无效的目录，请重新选择", MB_OK);
        return;
    }
    if (check.result == InstallDirCheck::Result::Linked) {
        appframe::AppMessageBox(LinkedInstallDirText(check.link), MB_OK);
        return;
    }
    const std::wstring& dir = check.folder;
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

    m_install = std::make_shared<InstallContext>(m_job, dir, m_hWnd, m_progress.GetSafeHwnd());
    m_pInstallThread = StartInstallFlow(m_install);
}

void CUpdateDlg::StopInstallFlow() {
    if (m_install && m_pInstallThread) update::StopInstallFlow(*m_install, *m_pInstallThread);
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
    ::SetWindowRgn(
        m_hWnd,
        ::CreateRoundRectRgn(0, 0, m_nWidth, m_nHeight, update_skin::kCornerEllipse, update_skin::kCornerEllipse),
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
    // the user's level. Without a desktop shell the page is not opened at all. The window
    // does not wait for the shell's answer.
    StartForSignedInUser(settings::kAgreementUrl, L"", 0);
}

void CUpdateDlg::OnMinimize() { PostMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0); }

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

}  // namespace update
