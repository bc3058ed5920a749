#pragma once
// Starting something for the signed-in user, not for the elevated updater: the client
// after an update, the user agreement page. The updater runs with administrator rights;
// what it starts itself (CreateProcess, ShellExecute) would run with them too.

#include <string>

#include <windows.h>

namespace update {

// How long the install flow waits for the desktop shell to take the client's start. The
// shell is a process of the user's, which any of the user's programs can suspend.
constexpr DWORD kShellRequestDeadlineMs = 15000;

// What a request that got no answer in time gives.
constexpr HRESULT kShellNoAnswer = HRESULT_FROM_WIN32(ERROR_TIMEOUT);

// Asks the desktop shell (the user's own Explorer, found through the shell windows'
// desktop view: IShellWindows::FindWindowSW(SWC_DESKTOP), its top-level browser, the
// active shell view's automation object, IShellDispatch2::ShellExecute) to open `file`
// (a program or a web address) with the verb "open", in `directory` (may be empty),
// shown normally. The shell's process starts it, at the user's level and with the
// user's environment. The request runs on a helper thread of its own (with COM of its
// own); the caller waits for it at most `deadlineMs`. S_OK once the shell has taken the
// request (what the started program then does is not examined); a failure when there is
// no desktop shell to ask (then nothing was started, and nothing is started any other
// way); kShellNoAnswer when the shell did not answer in time (the helper goes on, and the
// request may still be taken later).
HRESULT StartForSignedInUser(const std::wstring& file, const std::wstring& directory, DWORD deadlineMs);

// True while a request to the shell has not ended (its helper thread runs).
bool ShellRequestPending();

// The process's COM security, set once at start-up before any COM call: calls out are
// made at identify level (a server can tell who calls, never act as the caller), and no
// object may bring its own marshalling code into this process. Initialises COM on the
// calling thread (apartment-threaded) for the rest of the program.
void InitComSecurity();

}  // namespace update
