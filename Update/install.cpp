// The install flow: download into a folder only administrators can open, prove the
// file through the handle that holds it, run it silently, start the client for the
// signed-in user and end the updater. Whatever stops it is shown here.

#include "install.h"

#include <memory>
#include <vector>

#include "appframe/thread.h"
#include "download.h"
#include "exit_code.h"
#include "failure_text.h"
#include "folder_check.h"
#include "host_policy.h"
#include "install_location.h"
#include "installer_environment.h"
#include "installer_store.h"
#include "message_box.h"
#include "user_start.h"
#include "verify.h"
#include "wincore/unique_resource.h"

namespace update {

void EndProcess(UINT exitCode) {
    // ExitProcess stops every other thread before anything is torn down, so no
    // destructor or run-time clean-up runs while the dialog's thread or the install
    // flow still uses what it would release.
    ::ExitProcess(exitCode);
}

ProcessEnd RunHiddenProcess(const std::wstring& commandLine, const std::wstring& currentFolder,
                            const std::wstring& environment) {
    SECURITY_ATTRIBUTES sa{sizeof(sa), nullptr, TRUE};
    wincore::UniqueHandle readEnd, writeEnd;
    if (!::CreatePipe(readEnd.put(), writeEnd.put(), &sa, 0)) return {false, ::GetLastError()};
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
    std::vector<wchar_t> env(environment.begin(), environment.end());
    PROCESS_INFORMATION pi{};
    if (!::CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, TRUE, CREATE_UNICODE_ENVIRONMENT, env.data(),
                          currentFolder.c_str(), &si, &pi))
        return {false, ::GetLastError()};
    wincore::UniqueHandle process(pi.hProcess), thread(pi.hThread);
    writeEnd.reset();

    char buffer[1024];
    DWORD got = 0;
    while (::ReadFile(readEnd.get(), buffer, sizeof(buffer), &got, nullptr)) {}
    // The output can close before the program ends (it may close its own handles).
    ::WaitForSingleObject(process.get(), INFINITE);
    DWORD code = 0;
    // An exit code that cannot be read is not taken for success.
    if (!::GetExitCodeProcess(process.get(), &code)) code = ::GetLastError() ? ::GetLastError() : ~0ul;
    return {true, code};
}

namespace {

// Records why the run failed (the code it ends with), then tells the user.
UINT Fail(ExitCode code, const std::wstring& text) {
    RecordFailure(code);
    ShowMessage(L"%ls", text.c_str());
    return 0;
}

// Deletes the installer and its folder, then shows which check failed. Nothing is
// being installed any more: the window may be closed again.
UINT Reject(InstallContext& flow, InstallerStore& store, ProofFailure failure, ProofRound round) {
    store.Discard();
    flow.installing = false;
    return Fail(ExitCode::ProofFailed, ProofFailureText(failure, round));
}

// Starts the client for the signed-in user, from the folder the installer recorded (an
// update; read now, after the installer has run) or the one the user chose (a manual
// installation), never from a folder the job names. Without a usable folder nothing is
// started; without a desktop shell to ask, nothing is started and the user is told.
// True when the shell took the request.
bool StartClient(const UpdateJob& job, const std::wstring& installDir) {
    std::wstring recorded, link;
    if (job.isUpdate) {
        const InstallLocationLookup lookup = LookUpInstallLocation(recorded, &link);
        if (lookup == InstallLocationLookup::Linked) ShowMessage(L"%ls", LinkedInstallLocationText(link).c_str());
        if (lookup != InstallLocationLookup::Found) recorded.clear();
    }
    const std::wstring folder = ClientDirectory(job.isUpdate, recorded, installDir);
    if (folder.empty()) return false;
    // A shell that does not answer (a process of the user's, which any of the user's
    // programs can suspend) never holds the updater: past the deadline the client counts
    // as not started.
    const HRESULT hr = StartForSignedInUser(ClientProgram(folder), folder, kShellRequestDeadlineMs);
    if (hr == kShellNoAnswer) {
        ShowMessage(L"%ls", ShellNoAnswerText(kShellRequestDeadlineMs / 1000).c_str());
        return false;
    }
    if (FAILED(hr)) {
        ShowMessage(L"%ls", ClientNotStartedText(static_cast<unsigned long>(hr)).c_str());
        return false;
    }
    return true;
}

// The worker's procedure; `param` is a heap-allocated std::shared_ptr<InstallContext>
// that the worker takes over.
UINT InstallThreadProc(LPVOID param) {
    std::unique_ptr<std::shared_ptr<InstallContext>> owned(static_cast<std::shared_ptr<InstallContext>*>(param));
    const std::shared_ptr<InstallContext> context = *owned;
    InstallContext& flow = *context;
    const UpdateJob& job = flow.job;

    if (job.host.empty() || !IsHostAllowedByBuild(job.host))
        return Fail(ExitCode::Refused, L"Update host not allowed, abort update");
    // What earlier runs left (partial downloads, runs that failed, older installations'
    // installers) goes; the last successful installation's installer stays.
    InstallerStore::RemoveEarlierRuns();
    InstallerStore store;
    if (const DWORD error = store.CreateFolder())
        return Fail(ExitCode::DownloadFailed, DownloadFailureText(DownloadStep::Folder, error, {}));
    {
        const DownloadResult download = DownloadFile(
            job.host, job.urlPath, [&store] { return store.CreateInstallerFile(); }, flow.progress, &flow.cancelled);
        if (!download.ok() && download.failure().step == DownloadStep::Cancelled) {
            store.Discard();  // the window was closed: nothing to tell
            return 0;
        }
        if (!download.ok()) {
            // The partial file and its folder go once this is answered, then the
            // connection closes. A host refused on the way (a redirect) is a refusal.
            const DownloadFailure& failure = download.failure();
            Fail(failure.step == DownloadStep::HostRefused ? ExitCode::Refused : ExitCode::DownloadFailed,
                 failure.text);
            store.Discard();
            return 0;
        }
    }

    // Hide minimize and close and start the installing animation, on the dialog's own
    // thread. A dialog that is gone simply does not receive it. From here on the dialog
    // refuses to close.
    flow.installing = true;
    ::PostMessageW(flow.dialog, WM_UPDATE_INSTALLING, 0, 0);

    // Write access is given up before anything is proved: from here the file is held
    // read-only and nobody can change it until the installer has run. A writer that got
    // in while the download's handle gave way is either proved below or makes the hold
    // fail: the update fails closed either way.
    if (!store.HoldForStart()) return Reject(flow, store, ProofFailure::Signature, ProofRound::AfterDownload);
    if (const auto failed = ProveInstaller(store.file(), store.path(), job.md5))
        return Reject(flow, store, *failed, ProofRound::AfterDownload);

    const std::wstring installDir = InstallDirFromBox(flow.installDirBox);
    const std::wstring commandLine = InstallerCommandLine(store.path(), job.isUpdate, job.installLocation, installDir);

    // The folder the installer is to write into, as it is now: no link put on its way
    // since the user chose it.
    if (!job.isUpdate) {
        if (const std::wstring link = LinkOnPath(installDir); !link.empty()) {
            store.Discard();
            flow.installing = false;
            return Fail(ExitCode::Refused, LinkedInstallDirText(link));
        }
    }

    // Right before the start: still where it was created, and proved again.
    if (!store.AtItsPlace()) return Reject(flow, store, ProofFailure::Location, ProofRound::BeforeStart);
    if (const auto failed = ProveInstaller(store.file(), store.path(), job.md5))
        return Reject(flow, store, *failed, ProofRound::BeforeStart);

    // Nothing of the caller's folders reaches the installer: it starts in the run's folder,
    // and unpacks what it runs into a folder of the run's own.
    ProcessEnd installer{false, store.CreateTempFolder()};
    if (installer.code == 0) {
        const std::unique_ptr<wchar_t, decltype(&::FreeEnvironmentStringsW)> own(::GetEnvironmentStringsW(),
                                                                                 &::FreeEnvironmentStringsW);
        installer = RunHiddenProcess(commandLine, store.folder(), InstallerEnvironment(own.get(), store.tempFolder()));
    }
    store.RemoveTempFolder();
    // The installer stays where it is; a successful one's is the one later runs keep.
    const bool installed = installer.started && installer.code == 0;
    store.Release(installed);

    // A failed installer left the old client in place: it is still started, and the
    // caller that waits for the updater learns of the failure from the exit code.
    if (!installer.started)
        ShowMessage(L"%ls", InstallerNotStartedText(installer.code).c_str());
    else if (!installed)
        ShowMessage(L"%ls", InstallerFailedText(installer.code).c_str());
    const bool clientStarted = StartClient(job, installDir);
    EndProcess(static_cast<UINT>(!installed      ? ExitCode::InstallerFailed
                                 : clientStarted ? ExitCode::Installed
                                                 : ExitCode::ClientNotStarted));
}

}  // namespace

namespace {
// Answers a message box of the flow's thread (a failure it is telling): the flow then
// takes away its files and ends.
BOOL CALLBACK AnswerFlowBox(HWND window, LPARAM) {
    wchar_t cls[16] = {};
    if (::GetClassNameW(window, cls, 16) && ::lstrcmpW(cls, L"#32770") == 0)
        ::PostMessageW(window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    return TRUE;
}
}  // namespace

void StopInstallFlow(InstallContext& context, const appframe::WorkerThread& thread) {
    context.cancelled = true;
    const ULONGLONG deadline = ::GetTickCount64() + kFlowStopDeadlineMs;
    do ::EnumThreadWindows(thread.Id(), AnswerFlowBox, 0);
    while (!thread.Join(100) && ::GetTickCount64() < deadline);
}

std::unique_ptr<appframe::WorkerThread> StartInstallFlow(const std::shared_ptr<InstallContext>& context) {
    auto* param = new std::shared_ptr<InstallContext>(context);
    std::unique_ptr<appframe::WorkerThread> thread = appframe::BeginThread(&InstallThreadProc, param);
    if (!thread) delete param;
    return thread;
}

}  // namespace update
