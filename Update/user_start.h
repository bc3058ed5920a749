#pragma once
// Starting something for the signed-in user, not for the elevated updater: the client
// after an update, the user agreement page. The updater runs with administrator rights;
// what it starts itself (CreateProcess, ShellExecute) would run with them too.

#include <string>

#include <windows.h>

namespace update {

// Asks the desktop shell (the user's own Explorer, found through the shell windows'
// desktop view: IShellWindows::FindWindowSW(SWC_DESKTOP), its top-level browser, the
// active shell view's automation object, IShellDispatch2::ShellExecute) to open `file`
// (a program or a web address) with the verb "open", in `directory` (may be empty),
// shown normally. The shell's process starts it, at the user's level and with the
// user's environment. S_OK once the shell has taken the request (what the started
// program then does is not examined); a failure when there is no desktop shell to ask:
// then nothing was started, and nothing is started any other way. Initialises COM on
// the calling thread for the call when it is not yet.
HRESULT StartForSignedInUser(const std::wstring& file, const std::wstring& directory);

}  // namespace update
