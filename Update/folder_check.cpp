// The install directory and the recorded location against the disk.

#include "folder_check.h"

#include <windows.h>

#include "install_dir.h"
#include "update_job.h"

namespace update {

std::wstring LinkOnPath(const std::wstring& path) {
    for (const std::wstring& part : PathPrefixes(path)) {
        // The attributes of the part itself: a link is not followed to tell.
        const DWORD attributes = ::GetFileAttributesW(part.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return part;
    }
    return {};
}

InstallDirCheck CheckInstallDir(const std::wstring& boxText) {
    InstallDirCheck check;
    const std::wstring qualified = QualifiedInstallDir(boxText);
    if (qualified.empty()) return check;
    // A fully qualified text is made a full path (".." and "." resolved) without any
    // current directory.
    wchar_t full[MAX_PATH] = {};
    const DWORD n = ::GetFullPathNameW(qualified.c_str(), MAX_PATH, full, nullptr);
    if (n == 0 || n >= MAX_PATH || !IsFullyQualifiedFolder(full)) return check;
    const DWORD attributes = ::GetFileAttributesW(full);
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return check;
    // The installer writes into "<folder>\VELA": that folder too, when it is there.
    check.link = LinkOnPath(InstallDirFromBox(full));
    check.result = check.link.empty() ? InstallDirCheck::Result::Usable : InstallDirCheck::Result::Linked;
    check.folder = full;
    return check;
}

}  // namespace update
