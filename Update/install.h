#pragma once
// The install flow on its worker thread: download, prove, run, start the client.
//
// The worker never touches the dialog object, and knows nothing of its class. Before it
// starts, the dialog hands it an InstallContext: a copy of the job, the directory box's
// text, and the window handles it talks to. Progress messages are sent to the progress
// control's handle and WM_UPDATE_INSTALLING is posted to the dialog's handle; once the
// user has closed the dialog those handles are gone and the calls fail harmlessly,
// while the worker goes on with its own copy until the process ends.

#include <atomic>
#include <optional>
#include <string>

#include <windows.h>

// Posted by the install flow to InstallContext::dialog once the download has succeeded:
// hide minimize and close, start the installing animation.
constexpr UINT WM_UPDATE_INSTALLING = WM_APP + 1;

struct InstallContext {
    std::wstring host;
    std::wstring url;
    std::wstring md5;
    std::wstring installLocation;
    bool isUpdate = false;
    // The directory box's text when the installation started (the box is hidden from
    // then on, so it can no longer change).
    std::wstring installDirBox;
    HWND dialog = nullptr;
    HWND progress = nullptr;
    // Set by the flow once the download has succeeded, while the installer is proved and
    // run and the client started (then the program ends): the dialog refuses to close
    // meanwhile, as its hidden close button does. Cleared when a check fails.
    std::atomic<bool> installing{false};
};

// Worker thread procedure; `param` is a heap-allocated std::shared_ptr<InstallContext>
// that the worker takes over. Returns 0 after a failure (its message box answered);
// ends the process after the installer has run: with exit code 0, or with the
// installer's own exit code when that was not 0.
UINT InstallThreadProc(LPVOID param);

// Starts `commandLine` with no window and its output into a pipe, and returns once
// the pipe has been drained (the program and everything that inherited its output
// have ended) and the program has ended: its exit code, or nothing when it could not
// be started.
std::optional<DWORD> RunHiddenProcess(const std::wstring& commandLine);

// Ends the updater with `exitCode` without running destructors or run-time clean-up
// under another live thread of it.
[[noreturn]] void EndProcess(UINT exitCode);
