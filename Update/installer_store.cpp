// The downloaded installer's folder and file.

#include "installer_store.h"

#include <knownfolders.h>
#include <sddl.h>
#include <shlobj.h>

#include <cstdio>

#include "wincore/com.h"
#include "wincore/crypt.h"

namespace update {

namespace {
// SYSTEM and Administrators, full control, for the folder and everything created in it;
// protected, so nothing of the parent's access list is inherited. The owner is the
// Administrators group, not the user account that was elevated: an owner may rewrite
// the access list, and the user's own un-elevated processes run as that account.
constexpr wchar_t kFolderSecurity[] = L"O:BAD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)";

// 128 random bits as 32 hexadecimal digits: a name nobody can guess or prepare.
bool RandomName(std::wstring& out) {
    wincore::UniqueCryptProv prov;
    BYTE bytes[16];
    if (!::CryptAcquireContextW(prov.put(), nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT | CRYPT_SILENT) ||
        !::CryptGenRandom(prov.get(), sizeof(bytes), bytes))
        return false;
    wchar_t hex[3];
    out.clear();
    for (BYTE b : bytes) {
        std::swprintf(hex, 3, L"%02X", b);
        out += hex;
    }
    return true;
}

// The path a handle's file or folder has now, links and junctions resolved, in the
// plain "X:\..." (or "\\server\share\...") form; empty when it cannot be had.
std::wstring FinalPath(HANDLE h) {
    wchar_t buffer[1024];
    const DWORD n = ::GetFinalPathNameByHandleW(h, buffer, 1024, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (n == 0 || n >= 1024) return {};
    std::wstring path(buffer, n);
    if (path.rfind(L"\\\\?\\UNC\\", 0) == 0) return L"\\" + path.substr(7);
    if (path.rfind(L"\\\\?\\", 0) == 0) return path.substr(4);
    return path;
}

// Marks what `h` names for deletion (it goes when its last handle closes).
bool DeleteThrough(HANDLE h) {
    FILE_DISPOSITION_INFO info{TRUE};
    return ::SetFileInformationByHandle(h, FileDispositionInfo, &info, sizeof(info)) != FALSE;
}
}  // namespace

DWORD InstallerStore::CreateFolder() {
    wincore::UniqueCoTaskMem<PWSTR> programData;
    const HRESULT hr = ::SHGetKnownFolderPath(FOLDERID_ProgramData, 0, nullptr, programData.put());
    const std::wstring base = SUCCEEDED(hr) && programData ? programData.get() : L"";
    if (FAILED(hr)) return static_cast<DWORD>(hr);
    if (base.empty()) return ERROR_PATH_NOT_FOUND;

    std::wstring name;
    if (!RandomName(name)) return ::GetLastError();
    wincore::UniqueHLocal descriptor;
    PSECURITY_DESCRIPTOR sd = nullptr;
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(kFolderSecurity, SDDL_REVISION_1, &sd, nullptr))
        return ::GetLastError();
    descriptor.reset(sd);
    SECURITY_ATTRIBUTES sa{sizeof(sa), sd, FALSE};
    const std::wstring folder = base + L"\\VELA_Update_" + name;
    if (!::CreateDirectoryW(folder.c_str(), &sa)) return ::GetLastError();  // an existing one is never reused
    // Held with deleting not shared: nobody renames or removes it (or puts a junction
    // in its place) while the installer is in it. (The handle itself does not delete:
    // holding that right would keep others from listing the folder under Wine, whose
    // listing does not share deleting.)
    m_folder.reset(::CreateFileW(folder.c_str(), FILE_LIST_DIRECTORY | SYNCHRONIZE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                 nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!m_folder) {
        const DWORD error = ::GetLastError();
        ::RemoveDirectoryW(folder.c_str());
        return error;
    }
    // The folder as the file system names it (a program-data folder reached through a
    // junction is named by where it really is): the installer's path and its check
    // start from here.
    m_folderPath = FinalPath(m_folder.get());
    if (m_folderPath.empty()) {
        const DWORD error = ::GetLastError();
        m_folder.reset();
        ::RemoveDirectoryW(folder.c_str());
        return error ? error : ERROR_PATH_NOT_FOUND;
    }
    return 0;
}

HANDLE InstallerStore::CreateInstallerFile() {
    wchar_t name[64];
    std::swprintf(name, 64, L"\\VELA_%u_%u.exe", static_cast<unsigned>(::GetCurrentProcessId()),
                  static_cast<unsigned>(::GetTickCount()));
    m_path = m_folderPath + name;
    m_file.reset(::CreateFileW(m_path.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, FILE_SHARE_READ, nullptr,
                               CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    return m_file.get();
}

bool InstallerStore::HoldForStart() {
    // A handle opened while the writer is open must share writing; only once the
    // writer is closed can one be opened that shares nothing but reading.
    wincore::UniqueHandle reader(
        ::ReOpenFile(m_file.get(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, 0));
    if (!reader) return false;
    m_file = std::move(reader);
    wincore::UniqueHandle held(::ReOpenFile(m_file.get(), GENERIC_READ | DELETE, FILE_SHARE_READ, 0));
    if (!held) return false;
    m_file = std::move(held);
    return true;
}

bool InstallerStore::AtItsPlace() const {
    const std::wstring now = FinalPath(m_file.get());
    return !now.empty() && ::CompareStringOrdinal(now.c_str(), static_cast<int>(now.size()), m_path.c_str(),
                                                  static_cast<int>(m_path.size()), TRUE) == CSTR_EQUAL;
}

void InstallerStore::Discard() {
    if (m_file && !DeleteThrough(m_file.get())) {
        // The reading handle of a hold that could not be completed cannot delete: a
        // handle for deleting alone, sharing everything, still can.
        const wincore::UniqueHandle remover(
            ::ReOpenFile(m_file.get(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, 0));
        if (remover) DeleteThrough(remover.get());
    }
    m_file.reset();
    // Empty now (unless the file could not go): let go of and removed.
    if (m_folder) {
        m_folder.reset();
        ::RemoveDirectoryW(m_folderPath.c_str());
    }
}

void InstallerStore::Release() {
    m_file.reset();
    m_folder.reset();
}

}  // namespace update
