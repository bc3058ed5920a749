#pragma once
// CUpdateDlg: the updater's one window, and the update job it carries.

#include <memory>
#include <string>

#include <windows.h>

#include "appframe/appframe.h"
#include "controls/cx_button.h"
#include "controls/cx_progress_ctrl.h"
#include "controls/cx_static.h"
#include "update_job.h"
#include "wincore/gdiplus.h"
#include "wincore/unique_resource.h"

namespace update {

// The dialog's timer that animates the installing caption.
constexpr UINT_PTR TIMER_INSTALLING = 1;

// What the install flow shares with the dialog (install.h): the dialog starts the flow,
// the flow knows only window handles of the dialog.
struct InstallContext;

class CUpdateDlg : public appframe::Dialog {
public:
    explicit CUpdateDlg(HWND parent = nullptr);
    ~CUpdateDlg() override;

    // GDI+ for the dialog's life. The first member: constructed before, and shut down
    // after, every picture, font and control below that uses it.
    wincore::GdiplusSession m_gdiplus;

    // The update job, made from the command line or the registry while the dialog is
    // constructed, then only read.
    const UpdateJob m_job;
    std::unique_ptr<appframe::WorkerThread> m_pInstallThread;

    // True while the install flow's worker thread has not ended.
    bool InstallFlowRunning() const { return m_pInstallThread && !m_pInstallThread->Join(0); }
    // After the modal loop: stops a flow that still runs (install.h, StopInstallFlow).
    void StopInstallFlow();

    APPFRAME_DECLARE_MESSAGE_MAP()

protected:
    void DoDataExchange(appframe::DataExchange& dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    // Refused while the installer is being proved and run.
    void OnCancel() override;

    // Controls of template 102, bound by subclassing.
    CxProgressCtrl m_progress;
    CxButton m_btnInstall;
    CxButton m_btnBrowse;
    CxButton m_btnClose;
    CxButton m_btnMinimize;
    CxButton m_btnAgreement;
    CxButton m_btnCustom;
    // The template's two hidden statics (1011 and 1003): bound, never shown or used further.
    CxStatic m_hiddenStatics[2];

    int m_nWidth = 640;
    int m_nHeight = 340;
    // The background shown now: 141 while choosing, 142 from OnInstall on.
    wincore::ImagePtr m_pBackground;
    // 141 kept alive after OnInstall: the buttons go on using it as their backdrop.
    wincore::ImagePtr m_pChoosingBackground;
    std::unique_ptr<Gdiplus::Font> m_pVersionFont;  // made on the first paint
    bool m_bCollapsed = true;
    bool m_bAgreed = true;
    HICON m_hIcon = nullptr;

private:
    void OnInstall();
    void OnMinimize();
    void OnBrowse();
    void OnAgreement();
    void OnCustomInstall();
    void SetOptionsCollapsed(bool bCollapse);
    // Moves every control to the layout of the current size, fold state and tick.
    void PlaceControls();
    LRESULT OnSysCommand(WPARAM, LPARAM);
    LRESULT OnNcHitTest(WPARAM, LPARAM);
    LRESULT OnPaint(WPARAM, LPARAM);
    LRESULT OnTimer(WPARAM, LPARAM);
    LRESULT OnQueryDragIcon(WPARAM, LPARAM);
    LRESULT OnEraseBkgnd(WPARAM, LPARAM);
    LRESULT OnInstalling(WPARAM, LPARAM);

    // What the worker shares with the dialog; the worker keeps it alive on its own.
    std::shared_ptr<InstallContext> m_install;
};

}  // namespace update
