#include "appframe/app.h"

#include "appframe/module.h"

namespace appframe {
namespace {
App* g_app = nullptr;

std::wstring StemOf(const std::wstring& path) {
    const size_t slash = path.find_last_of(L"\\/");
    std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
    const size_t dot = name.find_last_of(L'.');
    if (dot != std::wstring::npos && dot > 0) name.resize(dot);
    return name;
}
}  // namespace

App::App() noexcept { g_app = this; }

App::~App() {
    if (g_app == this) g_app = nullptr;
}

App* App::Current() noexcept { return g_app; }

BOOL App::InitInstance() {
    if (m_dwRestartManagerSupportFlags & kRestartOnly) {
        // The restart manager relaunches the program with this switch; 0 = restart in
        // every case the system offers.
        std::wstring cmd = L"/";
        cmd += kRestartSwitch;
        ::RegisterApplicationRestart(cmd.c_str(), 0);
    }
    return TRUE;
}

int App::Run(HINSTANCE instance, const wchar_t* fullCommandLine) {
    m_hInstance = instance;
    m_lpCmdLine = CommandLineTail(fullCommandLine);
    if (m_pszAppName.empty()) m_pszAppName = StemOf(ModuleFileName(nullptr));
    if (!InitInstance()) return ExitInstance();
    // A program whose InitInstance returns TRUE runs a plain message loop.
    MSG msg;
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    return ExitInstance();
}

std::wstring CommandLineTail(const wchar_t* p) {
    if (!p) return {};
    if (*p == L'"') {
        ++p;
        while (*p && *p != L'"') ++p;
        if (*p == L'"') ++p;
    } else {
        while (*p && *p != L' ' && *p != L'\t') ++p;
    }
    while (*p == L' ' || *p == L'\t') ++p;
    return p;
}

std::wstring ProgramName() {
    if (g_app && !g_app->m_pszAppName.empty()) return g_app->m_pszAppName;
    wchar_t path[MAX_PATH] = {};
    const DWORD n = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    return StemOf(std::wstring(path, n < MAX_PATH ? n : 0));
}

int AppMessageBox(const std::wstring& text, UINT type) {
    HWND owner = nullptr;
    if (g_app && g_app->m_pMainWnd) {
        HWND main = g_app->m_pMainWnd->GetSafeHwnd();
        if (main && ::GetWindowThreadProcessId(main, nullptr) == ::GetCurrentThreadId()) owner = main;
    }
    const std::wstring title = ProgramName();
    return ::MessageBoxW(owner, text.c_str(), title.c_str(), type);
}

}  // namespace appframe

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
    appframe::App* app = appframe::App::Current();
    if (!app) return 1;
    return app->Run(instance, ::GetCommandLineW());
}
