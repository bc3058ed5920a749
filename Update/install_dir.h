#pragma once
// Which folders the updater installs into, or starts the client from: only ones whose
// text alone says where they are, so that no current directory of the caller's decides.
// No Windows include, so the native build tests the rules; the checks against the disk
// (an existing directory, no link on the way) are folder_check.h's.

#include <string>
#include <string_view>
#include <vector>

namespace update {

// "X:\..." with its drive letter, or "\\server\share..." with its server and share.
// Not: a relative text ("sub"), a drive-relative one ("C:sub"), one rooted on the
// current drive ("\sub"), a device path ("\\?\...", "\\.\..."), a server without a share.
bool IsFullyQualifiedFolder(std::wstring_view path);

// The directory box's text as the folder to install into: slashes read as backslashes,
// a bare drive "X:" read as its root "X:\", and then fully qualified as above; empty for
// anything else, and for a text with a double quote (the folder goes between double
// quotes on the installer's command line, where one would add switches of its own).
std::wstring QualifiedInstallDir(std::wstring_view boxText);

// The leading parts of a fully qualified `path` that each name a file or folder, shortest
// first: "D:\", "D:\Apps", "D:\Apps\VELA"; "\\server\share", "\\server\share\Apps". Empty
// for a path that is not fully qualified.
std::vector<std::wstring> PathPrefixes(std::wstring_view path);

}  // namespace update
