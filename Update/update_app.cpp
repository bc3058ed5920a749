// CUpdateApp: the updater's application object.

#include <windows.h>

#include <commctrl.h>

#include "appframe/app.h"
#include "exit_code.h"
#include "install.h"
#include "message_box.h"
#include "protected_storage.h"
#include "update_dlg.h"
#include "user_start.h"

namespace update {

class CUpdateApp : public appframe::App {
public:
    CUpdateApp() { m_dwRestartManagerSupportFlags = appframe::kRestartOnly; }
    BOOL InitInstance() override;
    // The run's exit code when the window was closed (exit_code.h); a finished
    // installation ends the program from the flow instead.
    int ExitInstance() override { return static_cast<int>(OutcomeOnClose()); }
};

BOOL CUpdateApp::InitInstance() {
    // First of all: from storage only administrators can change, or not at all (before
    // any DLL beside the program could be taken, any window or COM).
    RunFromProtectedStorage();
    InitComSecurity();  // before anything of the program uses COM
    InitMessages();
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_WIN95_CLASSES};
    ::InitCommonControlsEx(&icc);
    App::InitInstance();
    SetRegistryKey(L"应用程序向导生成的本地应用程序");

    CUpdateDlg dlg;
    m_pMainWnd = &dlg;
    dlg.DoModal();
    m_pMainWnd = nullptr;
    // Closed while the install flow still runs (a download, a message box of its own):
    // the flow is stopped (its partial download goes), and the program ends here, before
    // the dialog's destructor and the run-time's clean-up, which would otherwise run while
    // a flow that did not stop in time goes on.
    if (dlg.InstallFlowRunning()) {
        dlg.StopInstallFlow();
        EndProcess(static_cast<UINT>(OutcomeOnClose()));
    }
    // The same for a request to the shell that has not ended (the agreement page's).
    if (ShellRequestPending()) EndProcess(static_cast<UINT>(OutcomeOnClose()));
    return FALSE;
}

CUpdateApp theApp;

}  // namespace update

#ifdef UPDATE_TEST_PROBES
namespace {
// Test builds only: records in the tests' log that the run-time's clean-up ran the
// program's static destructors, so a test can tell an end that ran them from one
// that did not.
struct EndProbe {
    ~EndProbe() {
        wchar_t log[MAX_PATH] = {};
        const DWORD n = ::GetEnvironmentVariableW(L"TORVIA_TEST_LOG", log, MAX_PATH);
        if (n == 0 || n >= MAX_PATH) return;
        HANDLE f = ::CreateFileW(log, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
        if (f == INVALID_HANDLE_VALUE) return;
        static const char line[] = "updater static destructors ran\n";
        DWORD written = 0;
        ::WriteFile(f, line, sizeof(line) - 1, &written, nullptr);
        ::CloseHandle(f);
    }
} g_endProbe;
}  // namespace
#endif
