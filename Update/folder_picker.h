#pragma once
// The shell's folder picker, as the dialog's install-folder and package-folder buttons
// show it.

#include <string>

#include <windows.h>

namespace update {

// Shows the picker owned by `owner` with `title` and BROWSEINFO `flags`; true and the
// chosen folder's path in `out` when the user picked a file-system folder.
bool PickFolder(HWND owner, const wchar_t* title, UINT flags, std::wstring& out);

}  // namespace update
