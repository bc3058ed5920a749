// CUpdateApp: the updater's application object.

#include <windows.h>

#include <commctrl.h>

#include "appframe/app.h"
#include "update_dlg.h"

class CUpdateApp : public appframe::App {
public:
    CUpdateApp() { m_dwRestartManagerSupportFlags = appframe::kRestartOnly; }
    BOOL InitInstance() override;
};

BOOL CUpdateApp::InitInstance() {
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_WIN95_CLASSES};
    ::InitCommonControlsEx(&icc);
    App::InitInstance();
    SetRegistryKey(L"应用程序向导生成的本地应用程序");

    CUpdateDlg dlg;
    m_pMainWnd = &dlg;
    dlg.DoModal();
    m_pMainWnd = nullptr;
    return FALSE;
}

CUpdateApp theApp;
