#pragma once
// The application object of a dialog program.
//
// A program defines exactly one global object of a class derived from App and
// overrides InitInstance. The framework's wWinMain (in this library, linked only into
// programs that have no wWinMain of their own) reads the command line, calls
// InitInstance, and when it returns FALSE ends the program with ExitInstance()'s
// value without running a message loop, which is how dialog programs end.
//
//   class CMyApp : public appframe::App {
//   public:
//       CMyApp() { m_dwRestartManagerSupportFlags = appframe::kRestartOnly; }
//       BOOL InitInstance() override;
//   };
//   CMyApp theApp;

#include <string>

#include <windows.h>

#include "appframe/window.h"

namespace appframe {

// Restart-manager support: restart only (no recovery callback, no autosave).
constexpr DWORD kRestartOnly = 0x1;
// The text that a relaunch by the restart manager carries on its command line.
constexpr wchar_t kRestartSwitch[] = L"RestartByRestartManager";

class App {
public:
    App() noexcept;
    virtual ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    static App* Current() noexcept;

    // Base: registers with the restart manager when m_dwRestartManagerSupportFlags asks
    // for restart. Returns TRUE.
    virtual BOOL InitInstance();
    // The program's exit code when InitInstance returned FALSE.
    virtual int ExitInstance() { return 0; }

    // The framework's start: fills the fields below, calls InitInstance.
    int Run(HINSTANCE instance, const wchar_t* fullCommandLine);

    void SetRegistryKey(const wchar_t* key) { m_strRegistryKey = key ? key : L""; }

    HINSTANCE m_hInstance = nullptr;
    // Everything after the program's path and the blanks that follow it.
    std::wstring m_lpCmdLine;
    // The program's name: its file name without the extension (message box titles).
    std::wstring m_pszAppName;
    Wnd* m_pMainWnd = nullptr;
    DWORD m_dwRestartManagerSupportFlags = 0;
    std::wstring m_strRegistryKey;
};

// The tail of a full command line after the program path (quoted or not) and blanks.
std::wstring CommandLineTail(const wchar_t* fullCommandLine);

// The program's name for message box titles: the App's name, else the process's
// program file name without its extension.
std::wstring ProgramName();

// A modal message box titled with the program's name. Owned by the main window when
// called on that window's thread; from other threads it has no owner window (a worker
// must never lean on a window that another thread may be destroying).
int AppMessageBox(const std::wstring& text, UINT type = MB_OK);

}  // namespace appframe
