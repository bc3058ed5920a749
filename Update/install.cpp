// The install flow: download into the application-data folder, prove the file, run
// it silently, start the client and end the updater. Whatever stops it is shown here.

#include "install.h"

#include <shellapi.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "download.h"
#include "failure_text.h"
#include "message_box.h"
#include "update_job.h"
#include "update_settings.h"
#include "verify.h"
#include "wincore/unique_resource.h"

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

// Deletes the installer (the hold is given up first) and shows which proof failed.
UINT Reject(wincore::UniqueHandle& hold, const std::wstring& path, update::ProofFailure failure,
            update::ProofRound round) {
    hold.reset();
    ::DeleteFileW(path.c_str());
    ShowMessage(L"%ls", update::ProofFailureText(failure, round));
    return 0;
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
    if (const DownloadResult download = DownloadFile(job.host, job.url, path, job.progress); !download.ok()) {
        // The partial file is removed and the connection closed once this is answered.
        ShowMessage(L"%ls", download.failure().text.c_str());
        return 0;
    }
    // Held right after the download closed its (deny-all) handle, before anything else:
    // a write that got in between is either proved below or makes the hold fail.
    wincore::UniqueHandle hold = HoldForProof(path);

    // Hide minimize and close and start the installing animation, on the dialog's own
    // thread. A dialog that is gone simply does not receive it.
    ::PostMessageW(job.dialog, WM_UPDATE_INSTALLING, 0, 0);

    using update::ProofFailure;
    using update::ProofRound;
    if (!hold) return Reject(hold, path, ProofFailure::Signature, ProofRound::AfterDownload);
    if (const auto failed = ProveInstaller(path, job.md5)) return Reject(hold, path, *failed, ProofRound::AfterDownload);

    const std::wstring installDir = update::InstallDirFromBox(job.installDirBox);
    const update::InstallPlan plan = update::PlanInstall(path, job.isUpdate, job.installLocation, job.pwd, installDir);

    if (const auto failed = ProveInstaller(path, job.md5)) return Reject(hold, path, *failed, ProofRound::BeforeStart);

    RunHiddenProcess(plan.commandLine);
    hold.reset();

    ::ShellExecuteW(nullptr, L"open", plan.clientProgram.c_str(), nullptr, plan.clientDirectory.c_str(), SW_SHOWNORMAL);
    EndProcess(0);
}
