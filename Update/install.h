#pragma once
// The install flow on its worker thread: download, prove, run, start the client.
//
// The worker never touches the dialog object, and knows nothing of its class. The dialog
// hands it an InstallContext: the update job, whole, the directory box's text, and the
// window handles it talks to. Progress messages are sent to the progress control's
// handle and WM_UPDATE_INSTALLING is posted to the dialog's handle; once the user has
// closed the dialog those handles are gone and the calls fail harmlessly, while the
// worker goes on with its own context until the process ends.

#include <atomic>
#include <memory>
#include <string>
#include <utility>

#include <windows.h>

#include "update_job.h"

namespace appframe {
class WorkerThread;
}

namespace update {

// Posted by the install flow to InstallContext::dialog once the download has succeeded:
// hide minimize and close, start the installing animation.
constexpr UINT WM_UPDATE_INSTALLING = WM_APP + 1;

struct InstallContext {
    InstallContext(UpdateJob theJob, std::wstring boxText, HWND dialogWindow, HWND progressControl)
        : job(std::move(theJob)), installDirBox(std::move(boxText)), dialog(dialogWindow), progress(progressControl) {}

    const UpdateJob job;
    // The directory box's text when the installation started (the box is hidden from
    // then on, so it can no longer change).
    const std::wstring installDirBox;
    const HWND dialog;
    const HWND progress;
    // Set by the flow once the download has succeeded, while the installer is proved and
    // run and the client started (then the program ends): the dialog refuses to close
    // meanwhile, as its hidden close button does. Cleared when a check fails.
    std::atomic<bool> installing{false};
    // Set by the dialog's thread when the window was closed: the download stops after the
    // block it is reading, and its partial file and folder go.
    std::atomic<bool> cancelled{false};
};

// How long a closed window waits for the flow to take away what it downloaded (the
// flow's message box, if one is shown, is answered for it) before the program ends
// anyway; a partial file goes with the program then, its empty folder with the next run.
constexpr DWORD kFlowStopDeadlineMs = 10000;

// After the window was closed: tells the flow to stop and waits for its thread (at most
// kFlowStopDeadlineMs).
void StopInstallFlow(InstallContext& context, const appframe::WorkerThread& thread);

// Starts the flow on its worker thread, which shares `context` with the caller. The
// flow returns after a failure (its message box answered, its exit code recorded for
// the end of the run); after the installer has run it ends the process with the run's
// exit code (exit_code.h). The worker's thread, or null when it could not start.
std::unique_ptr<appframe::WorkerThread> StartInstallFlow(const std::shared_ptr<InstallContext>& context);

// How a program started by RunHiddenProcess ended.
struct ProcessEnd {
    bool started = false;
    DWORD code = 0;  // its exit code; when it could not be started, the system error code
};

// Starts `commandLine` with no window and its output into a pipe, in `currentFolder`
// with the environment block `environment` (installer_environment.h), and returns once
// the pipe has been drained (the program and everything that inherited its output have
// ended) and the program has ended.
ProcessEnd RunHiddenProcess(const std::wstring& commandLine, const std::wstring& currentFolder,
                            const std::wstring& environment);

// Ends the updater with `exitCode` without running destructors or run-time clean-up
// under another live thread of it.
[[noreturn]] void EndProcess(UINT exitCode);

}  // namespace update
