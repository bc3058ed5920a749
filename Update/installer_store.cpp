// The downloaded installer's folder and file.

#include "installer_store.h"

#include <knownfolders.h>
#include <sddl.h>
#include <shlobj.h>

#include <cstdio>
#include <vector>

#include "protected_storage.h"
#include "wincore/com.h"
#include "wincore/crypt.h"

namespace update {

namespace {
// SYSTEM and Administrators, full control, for the folder and everything created in it;
// protected, so nothing of the parent's access list is inherited. The owner is the
// Administrators group, not the user account that was elevated: an owner may rewrite
// the access list, and the user's own un-elevated processes run as that account.
constexpr wchar_t kFolderSecurity[] = L"O:BAD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)";
// A run's folder is "VELA_Update_" and 32 upper-case hexadecimal digits.
constexpr wchar_t kFolderPrefix[] = L"VELA_Update_";
constexpr size_t kPrefixLength = sizeof(kFolderPrefix) / sizeof(wchar_t) - 1;
// The empty file that marks the folder of a successful installation.
constexpr wchar_t kInstalledMark[] = L"\\installed";

bool IsRunFolderName(const std::wstring& name) {
    if (name.size() != kPrefixLength + 32 || name.compare(0, kPrefixLength, kFolderPrefix) != 0) return false;
    for (size_t i = kPrefixLength; i < name.size(); ++i)
        if (!((name[i] >= L'0' && name[i] <= L'9') || (name[i] >= L'A' && name[i] <= L'F'))) return false;
    return true;
}

// The machine's program-data folder (never the caller's environment); empty when unknown.
std::wstring ProgramDataFolder(HRESULT* result = nullptr) {
    wincore::UniqueCoTaskMem<PWSTR> path;
    const HRESULT hr = ::SHGetKnownFolderPath(FOLDERID_ProgramData, 0, nullptr, path.put());
    if (result) *result = hr;
    return SUCCEEDED(hr) && path ? std::wstring(path.get()) : std::wstring();
}

// Everything in `folder`, then the folder. A link inside is removed itself, never
// followed. What cannot go (held or mapped by another process) stays.
void RemoveTree(const std::wstring& folder) {
    WIN32_FIND_DATAW entry;
    {
        const wincore::UniqueFindHandle find(::FindFirstFileW((folder + L"\\*").c_str(), &entry));
        if (find) {
            do {
                const std::wstring name = entry.cFileName;
                if (name == L"." || name == L"..") continue;
                const std::wstring path = folder + L"\\" + name;
                const bool directory = (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
                if (directory && !(entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
                    RemoveTree(path);
                } else if (directory) {
                    ::RemoveDirectoryW(path.c_str());  // the link, not what it names
                } else {
                    if (entry.dwFileAttributes & FILE_ATTRIBUTE_READONLY)
                        ::SetFileAttributesW(path.c_str(), entry.dwFileAttributes & ~FILE_ATTRIBUTE_READONLY);
                    ::DeleteFileW(path.c_str());
                }
            } while (::FindNextFileW(find.get(), &entry));
        }
    }
    ::RemoveDirectoryW(folder.c_str());
}

// Marks (or unmarks) what `h` names for deletion when its last handle closes.
bool SetDeleteOnClose(HANDLE h, bool remove) {
    FILE_DISPOSITION_INFO info{static_cast<BOOLEAN>(remove ? TRUE : FALSE)};
    return ::SetFileInformationByHandle(h, FileDispositionInfo, &info, sizeof(info)) != FALSE;
}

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

// Deletes what `h` names (it goes when its last handle closes).
bool DeleteThrough(HANDLE h) { return SetDeleteOnClose(h, true); }

// `path` created with the folders' access list; 0 or the system error code.
DWORD CreateProtectedFolder(const std::wstring& path) {
    wincore::UniqueHLocal descriptor;
    PSECURITY_DESCRIPTOR sd = nullptr;
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(kFolderSecurity, SDDL_REVISION_1, &sd, nullptr))
        return ::GetLastError();
    descriptor.reset(sd);
    SECURITY_ATTRIBUTES sa{sizeof(sa), sd, FALSE};
    return ::CreateDirectoryW(path.c_str(), &sa) ? 0 : ::GetLastError();  // an existing one is never reused
}
}  // namespace

DWORD InstallerStore::CreateFolder() {
    HRESULT hr = S_OK;
    const std::wstring base = ProgramDataFolder(&hr);
    if (FAILED(hr)) return static_cast<DWORD>(hr);
    if (base.empty()) return ERROR_PATH_NOT_FOUND;

    std::wstring name;
    if (!RandomName(name)) return ::GetLastError();
    const std::wstring folder = base + L"\\" + kFolderPrefix + name;
    if (const DWORD error = CreateProtectedFolder(folder)) return error;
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
    std::swprintf(name, 64, L"VELA_%u_%u.exe", static_cast<unsigned>(::GetCurrentProcessId()),
                  static_cast<unsigned>(::GetTickCount()));
    return CreateFileNamed(name);
}

HANDLE InstallerStore::CreateFileNamed(const std::wstring& name) {
    m_path = m_folderPath + L"\\" + name;
    m_file.reset(::CreateFileW(m_path.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, FILE_SHARE_READ, nullptr,
                               CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    // Gone with the last handle, however the program ends, until it is whole (HoldForStart).
    if (m_file && !SetDeleteOnClose(m_file.get(), true)) {
        const DWORD error = ::GetLastError();
        Discard();
        ::SetLastError(error);
        return nullptr;
    }
    return m_file.get();
}

DWORD InstallerStore::CreateTempFolder() {
    const std::wstring path = m_folderPath + L"\\temp";
    if (const DWORD error = CreateProtectedFolder(path)) return error;
    m_tempPath = path;
    return 0;
}

void InstallerStore::RemoveTempFolder() {
    if (!m_tempPath.empty()) RemoveTree(m_tempPath);
    m_tempPath.clear();
}

bool InstallerStore::HoldForStart() {
    if (!SetDeleteOnClose(m_file.get(), false)) return false;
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
    RemoveTempFolder();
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

void InstallerStore::Release(bool installed) {
    if (installed && !m_folderPath.empty()) {
        const wincore::UniqueHandle mark(::CreateFileW((m_folderPath + kInstalledMark).c_str(), GENERIC_WRITE, 0,
                                                       nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    }
    m_file.reset();
    m_folder.reset();
}

void InstallerStore::RemoveEarlierRuns() {
    const std::wstring base = ProgramDataFolder();
    if (base.empty()) return;
    struct Found {
        std::wstring path;
        bool installed;
        ULONGLONG markTime;
    };
    std::vector<Found> found;
    WIN32_FIND_DATAW entry;
    {
        const wincore::UniqueFindHandle find(::FindFirstFileW((base + L"\\" + kFolderPrefix + L"*").c_str(), &entry));
        if (!find) return;
        do {
            if ((entry.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) !=
                    FILE_ATTRIBUTE_DIRECTORY ||
                !IsRunFolderName(entry.cFileName))
                continue;
            found.push_back({base + L"\\" + entry.cFileName, false, 0});
        } while (::FindNextFileW(find.get(), &entry));
    }
    std::vector<Found> ours;
    for (Found& f : found) {
        // Only a folder nobody but administrators could have put anything into: a user
        // can make a folder of that name, never one of that kind.
        const wincore::UniqueHandle folder(::CreateFileW(
            f.path.c_str(), READ_CONTROL | FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
            nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
        BY_HANDLE_FILE_INFORMATION info{};
        if (!folder || !::GetFileInformationByHandle(folder.get(), &info) ||
            (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) ||
            !OnlyAdministratorsCanWrite(folder.get(), PathRole::OwnFolder))
            continue;
        WIN32_FILE_ATTRIBUTE_DATA mark;
        if (::GetFileAttributesExW((f.path + kInstalledMark).c_str(), GetFileExInfoStandard, &mark)) {
            f.installed = true;
            f.markTime = (static_cast<ULONGLONG>(mark.ftLastWriteTime.dwHighDateTime) << 32) |
                         mark.ftLastWriteTime.dwLowDateTime;
        }
        ours.push_back(f);
    }
    const Found* kept = nullptr;
    for (const Found& f : ours)
        if (f.installed && (!kept || f.markTime > kept->markTime)) kept = &f;
    for (const Found& f : ours)
        if (&f != kept) RemoveTree(f.path);
}

}  // namespace update
