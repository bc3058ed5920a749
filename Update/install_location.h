#pragma once
// The installed client's folder as its installer recorded it: the uninstall entry in
// HKEY_LOCAL_MACHINE, which only administrators and the installer can write. Read at
// start-up (no command line: an automatic update) and again after the installer has
// run, to find the client to start.

#include <string>

namespace update {

enum class InstallLocationLookup {
    Found,               // both values read, the location a fully qualified folder with no link on its way
    NotQualified,        // both read, but the location is not a fully qualified folder (install_dir.h)
    Linked,              // both read, but a part of the location is a link (folder_check.h)
    Missing,             // the key is in neither registry view
    AccessDenied,        // the 32-bit view's key could not be opened: access denied
    OpenFailed,          // the 32-bit view's key could not be opened otherwise
    LocationUnreadable,  // "InstallLocation" missing, not a REG_SZ, or without its zero within 260 units
    VersionUnreadable,   // "DisplayVersion" the same
};

// Looks the key up in the 32-bit registry view, then (not found there) in the 64-bit
// view. `location` is set when both values were read (Found, NotQualified, Linked);
// for Linked, `link` is the part of it that is a link.
InstallLocationLookup LookUpInstallLocation(std::wstring& location, std::wstring* link = nullptr);

}  // namespace update
