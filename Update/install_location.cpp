// The installed client's folder from its uninstall entry.

#include "install_location.h"

#include <windows.h>

#include "folder_check.h"
#include "install_dir.h"
#include "registry_text.h"
#include "wincore/unique_resource.h"

namespace update {

namespace {
constexpr wchar_t kUninstallKey[] =
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{FF64B90F-512B-479C-BFD2-7FBDB56DF4A6}_is1";

// A REG_SZ value read into 260 units: ask for its size, then read it. False when it
// is missing, does not fit, or is not a text with its terminating zero (registry_text.h).
bool ReadRegText(HKEY key, const wchar_t* name, std::wstring& out) {
    DWORD size = 0;
    if (::RegQueryValueExW(key, name, nullptr, nullptr, nullptr, &size) != ERROR_SUCCESS) return false;
    wchar_t buffer[kRegTextUnits] = {};
    DWORD bufferSize = sizeof(buffer), type = 0;
    if (size > bufferSize) return false;
    if (::RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &bufferSize) != ERROR_SUCCESS)
        return false;
    return RegistryText(type, buffer, bufferSize, out);
}
}  // namespace

InstallLocationLookup LookUpInstallLocation(std::wstring& location, std::wstring* link) {
    wincore::UniqueHKey key;
    LONG rc = ::RegOpenKeyExW(HKEY_LOCAL_MACHINE, kUninstallKey, 0, KEY_READ | KEY_WOW64_32KEY, key.put());
    if (rc == ERROR_FILE_NOT_FOUND || rc == ERROR_PATH_NOT_FOUND) {
        // Read rights only: the updater never writes the entry.
        rc = ::RegOpenKeyExW(HKEY_LOCAL_MACHINE, kUninstallKey, 0, KEY_READ | KEY_WOW64_64KEY, key.put());
        if (rc != ERROR_SUCCESS) return InstallLocationLookup::Missing;
    } else if (rc == ERROR_ACCESS_DENIED) {
        return InstallLocationLookup::AccessDenied;
    } else if (rc != ERROR_SUCCESS) {
        return InstallLocationLookup::OpenFailed;
    }
    std::wstring found, version;
    if (!ReadRegText(key.get(), L"InstallLocation", found)) return InstallLocationLookup::LocationUnreadable;
    if (!ReadRegText(key.get(), L"DisplayVersion", version)) return InstallLocationLookup::VersionUnreadable;
    location = found;
    // Written by another program, and read by every later update: checked as the
    // directory a user chooses is.
    if (!IsFullyQualifiedFolder(found)) return InstallLocationLookup::NotQualified;
    if (std::wstring linked = LinkOnPath(found); !linked.empty()) {
        if (link) *link = std::move(linked);
        return InstallLocationLookup::Linked;
    }
    return InstallLocationLookup::Found;
}

}  // namespace update
