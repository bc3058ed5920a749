// The folder picker: a COM apartment for its scope (the new-style picker hosts COM
// objects), and the item list it returns freed with COM's allocator.

#include "folder_picker.h"

#include <shlobj.h>

#include "wincore/com.h"

namespace update {

bool PickFolder(HWND owner, const wchar_t* title, UINT flags, std::wstring& out) {
    const wincore::ComApartment com;
    wchar_t display[MAX_PATH] = {};
    BROWSEINFOW bi{};
    bi.hwndOwner = owner;
    bi.pszDisplayName = display;
    bi.lpszTitle = title;
    bi.ulFlags = flags;
    const wincore::UniqueCoTaskMem<PIDLIST_ABSOLUTE> pidl(::SHBrowseForFolderW(&bi));
    if (!pidl) return false;
    wchar_t path[MAX_PATH] = {};
    if (!::SHGetPathFromIDListW(pidl.get(), path)) return false;
    out = path;
    return true;
}

}  // namespace update
