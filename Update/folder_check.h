#pragma once
// The folders the elevated installer writes into, checked against the disk: the install
// directory the user chose must exist, and no folder on the way to it (nor the client's
// recorded folder) may be a link that another process of the user could point elsewhere.

#include <string>

namespace update {

// The first leading part of the fully qualified `path` that exists and is a reparse
// point (a junction, a symbolic link, a mounted folder), shortest first; empty when
// none is. Parts that do not exist (yet) are not links.
std::wstring LinkOnPath(const std::wstring& path);

// The directory box's text for a manual installation.
struct InstallDirCheck {
    enum class Result {
        Usable,   // `folder` is the existing directory, made a full path
        Invalid,  // not a fully qualified existing directory (install_dir.h)
        Linked,   // `link` is a link on the way to it, or its "VELA" folder is one
    } result = Result::Invalid;
    std::wstring folder;
    std::wstring link;
};
InstallDirCheck CheckInstallDir(const std::wstring& boxText);

}  // namespace update
