// The install flow: download into the application-data folder, prove the file, run
// it silently, start the client and end the updater.

#include "install.h"

#include <shellapi.h>

#include <cstdarg>
#include <cstdio>
#include <cwchar>
#include <memory>
#include <vector>

#include "appframe/app.h"
#include "update_dlg.h"
#include "update_job.h"
#include "update_settings.h"
#include "wincore/unique_resource.h"

namespace {
// Fixed once at start-up, before any worker exists, and never changed or destroyed:
// a worker's message box reads nothing that the dialog's thread owns.
wchar_t g_messageTitle[MAX_PATH] = L"Update";
DWORD g_uiThread = 0;
}  // namespace

void InitMessages() {
    const std::wstring name = appframe::ProgramName();
    if (!name.empty() && name.size() < MAX_PATH) std::wcsncpy(g_messageTitle, name.c_str(), MAX_PATH - 1);
    g_uiThread = ::GetCurrentThreadId();
}

void ShowMessage(const wchar_t* format, ...) {
    wchar_t text[1024];
    va_list args;
    va_start(args, format);
    std::vswprintf(text, sizeof(text) / sizeof(text[0]), format, args);
    va_end(args);
    if (g_uiThread != 0 && ::GetCurrentThreadId() == g_uiThread)
        appframe::AppMessageBox(text, MB_OK);  // owned by the dialog when it exists
    else
        ::MessageBoxW(nullptr, text, g_messageTitle, MB_OK);
}

void EndProcess(UINT exitCode) {
    // ExitProcess stops every other thread before anything is torn down, so no
    // destructor or run-time clean-up runs while the dialog's thread or the install
    // flow still uses what it would release.
    ::ExitProcess(exitCode);
}

std::wstring TemporaryInstallerPath() {
    wchar_t appData[260] = {};
    const DWORD n = ::GetEnvironmentVariableW(L"APPDATA", appData, 260);
    if (n == 0 || n >= 260) return {};
    wchar_t path[520];
    std::swprintf(path, 520, L"%ls\\VELA_%u_%u.exe", appData, static_cast<unsigned>(::GetCurrentProcessId()),
                  static_cast<unsigned>(::GetTickCount()));
    return path;
}

void RunHiddenProcess(const std::wstring& commandLine) {
    SECURITY_ATTRIBUTES sa{sizeof(sa), nullptr, TRUE};
    wincore::UniqueHandle readEnd, writeEnd;
    if (!::CreatePipe(readEnd.put(), writeEnd.put(), &sa, 0)) return;
    // Only the write end goes to the child.
    ::SetHandleInformation(readEnd.get(), HANDLE_FLAG_INHERIT, 0);

    STARTUPINFOW si{};
    si.cb = sizeof(si);
    ::GetStartupInfoW(&si);
    si.dwFlags |= STARTF_USESHOWWINDOW | STARTF_USESTDHANDLES;
    si.wShowWindow = SW_HIDE;
    si.hStdOutput = writeEnd.get();
    si.hStdError = writeEnd.get();

    std::vector<wchar_t> cmd(commandLine.begin(), commandLine.end());
    cmd.push_back(L'\0');
    PROCESS_INFORMATION pi{};
    if (!::CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi)) return;
    wincore::UniqueHandle process(pi.hProcess), thread(pi.hThread);
    writeEnd.reset();

    char buffer[1024];
    DWORD got = 0;
    while (::ReadFile(readEnd.get(), buffer, sizeof(buffer), &got, nullptr)) {
    }
}

namespace {

// Holds the installer open from its first proof until it has run: reading is shared,
// writing, deleting and renaming are not, so no other process can change or swap
// the file that was proved before it is started.
wincore::UniqueHandle HoldForProof(const std::wstring& path) {
    return wincore::UniqueHandle(
        ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

// Deletes the installer (the hold is given up first) and shows why.
UINT Reject(wincore::UniqueHandle& hold, const std::wstring& path, const wchar_t* text) {
    hold.reset();
    ::DeleteFileW(path.c_str());
    ShowMessage(L"%ls", text);
    return 0;
}

bool DigestMatches(const InstallContext& job, const std::wstring& path) {
    return update::Md5Matches(ComputeFileMd5(path), job.md5);
}

}  // namespace

UINT InstallThreadProc(LPVOID param) {
    std::unique_ptr<std::shared_ptr<InstallContext>> owned(static_cast<std::shared_ptr<InstallContext>*>(param));
    const std::shared_ptr<InstallContext> ctx = *owned;
    const InstallContext& job = *ctx;

    const std::wstring path = TemporaryInstallerPath();
    if (path.empty()) {
        ShowMessage(L"%ls", L"APPDATA is not set, abort update");
        return 0;
    }
    if (job.host.empty() || !update::IsUpdateHostAllowed(job.host, update::settings::kDefaultUpdateHost,
                                                         update::settings::kAllowedUpdateDomain)) {
        ShowMessage(L"%ls", L"Update host not allowed, abort update");
        return 0;
    }
    if (!DownloadFile(job.host, job.url, path, job.progress)) return 0;
    // Held right after the download closed its (deny-all) handle, before anything else:
    // a write that got in between is either proved below or makes the hold fail.
    wincore::UniqueHandle hold = HoldForProof(path);

    // Hide minimize and close and start the installing animation, on the dialog's own
    // thread. A dialog that is gone simply does not receive it.
    ::PostMessageW(job.dialog, WM_UPDATE_INSTALLING, 0, 0);

    if (!hold) return Reject(hold, path, L"Installer signature verification failed, file deleted");
    if (!VerifyInstallerSignature(path))
        return Reject(hold, path, L"Installer signature verification failed, file deleted");
    if (!job.md5.empty() && !DigestMatches(job, path)) return Reject(hold, path, L"md5 mismatch, file deleted");

    const std::wstring installDir = update::InstallDirFromBox(job.installDirBox);
    const update::InstallPlan plan = update::PlanInstall(path, job.isUpdate, job.installLocation, job.pwd, installDir);

    if (!VerifyInstallerSignature(path))
        return Reject(hold, path, L"Installer signature re-check failed, file deleted");
    if (!job.md5.empty() && !DigestMatches(job, path)) return Reject(hold, path, L"md5 re-check failed, file deleted");

    RunHiddenProcess(plan.commandLine);
    hold.reset();

    ::ShellExecuteW(nullptr, L"open", plan.clientProgram.c_str(), nullptr, plan.clientDirectory.c_str(), SW_SHOWNORMAL);
    EndProcess(0);
}
