// Judging files and folders by their security descriptors, as the system reads them back.

#include "protected_storage.h"

#include <vector>

#include "update_settings.h"

namespace update {

namespace {
#if UPDATE_TEST_SWITCHES
// Test builds only. Wine keeps no access lists (every file reads back as owned by the
// user, who may write it), so the tests choose the verdict: "protected" (the default) is
// how Windows judges a program installed under Program Files and the updater's own
// folders, "writable" how it judges a program in a folder the user can write, "real" the
// descriptors as they read back.
enum class Forced { Protected, Writable, Real };
Forced ForcedVerdict() {
    wchar_t value[16] = {};
    const DWORD n = ::GetEnvironmentVariableW(L"TORVIA_TEST_ACCESS_VERDICT", value, 16);
    if (n == 0 || n >= 16) return Forced::Protected;
    if (::lstrcmpiW(value, L"writable") == 0) return Forced::Writable;
    if (::lstrcmpiW(value, L"real") == 0) return Forced::Real;
    return Forced::Protected;
}
#endif

// A volume without persistent access lists (FAT) lets everyone change everything.
bool KeepsAccessLists(HANDLE object) {
    DWORD flags = 0;
    return ::GetVolumeInformationByHandleW(object, nullptr, 0, nullptr, nullptr, &flags, nullptr, 0) &&
           (flags & FILE_PERSISTENT_ACLS);
}
}  // namespace

bool OnlyAdministratorsCanWrite(HANDLE object, PathRole role) {
#if UPDATE_TEST_SWITCHES
    switch (ForcedVerdict()) {
    case Forced::Protected: return true;
    case Forced::Writable: return false;
    case Forced::Real: break;
    }
#endif
    if (!object || object == INVALID_HANDLE_VALUE || !KeepsAccessLists(object)) return false;
    const SECURITY_INFORMATION what = OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;
    DWORD needed = 0;
    ::GetKernelObjectSecurity(object, what, nullptr, 0, &needed);
    if (needed == 0 || needed > 64 * 1024) return false;
    std::vector<unsigned char> descriptor(needed);
    if (!::GetKernelObjectSecurity(object, what, descriptor.data(), needed, &needed)) return false;
    return OnlyAdministratorsCanWrite(descriptor.data(), descriptor.size(), role);
}

}  // namespace update
