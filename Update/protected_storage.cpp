// Judging files and folders by their security descriptors, as the system reads them back.

#include "protected_storage.h"

#include <cwchar>
#include <string>
#include <vector>

#include "appframe/app.h"
#include "exit_code.h"
#include "install_dir.h"
#include "installer_store.h"
#include "update_settings.h"
#include "wincore/unique_resource.h"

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

namespace {
// Names the starter's own process, by its id and a handle the copy inherited: "<id>:<handle>".
constexpr wchar_t kCopyOf[] = L"TORVIA_UPDATE_COPY_OF";

// True when this process is a copy started by RunFromProtectedStorage. A process handle
// in this process's table can only have been handed down by an elevated starter (one
// started through the elevation prompt inherits none), so a value set by anyone else
// names no such handle. The variable is taken away either way: what this process starts
// does not inherit it.
bool IsProtectedCopy() {
    wchar_t value[64] = {};
    const DWORD n = ::GetEnvironmentVariableW(kCopyOf, value, 64);
    ::SetEnvironmentVariableW(kCopyOf, nullptr);
    if (n == 0 || n >= 64) return false;
    wchar_t* end = nullptr;
    const unsigned long pid = std::wcstoul(value, &end, 10);
    // The starter is another process (the pseudo-handle of this one names this one).
    if (!end || *end != L':' || pid == 0 || pid == ::GetCurrentProcessId()) return false;
    const unsigned long long handle = std::wcstoull(end + 1, &end, 16);
    if (!end || *end != L'\0' || handle == 0) return false;
    const HANDLE starter = reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(handle));
    DWORD flags = 0;
    if (!::GetHandleInformation(starter, &flags) || ::GetProcessId(starter) != pid) return false;
    ::CloseHandle(starter);
    return true;
}

// The program's file, in the "X:\..." form; empty when it is anything else (a network
// path is never judged protected).
std::wstring OwnImagePath() {
    std::vector<wchar_t> buffer(32768);
    const DWORD n = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0 || n >= buffer.size()) return {};
    std::wstring path(buffer.data(), n);
    if (path.rfind(L"\\\\?\\", 0) == 0) path.erase(0, 4);
    return path.size() > 3 && path[1] == L':' && IsFullyQualifiedFolder(path) ? path : std::wstring();
}

// True when the program's file and every folder on its path are protected, each judged
// by the rights that matter to its place, and none of them is a link.
bool RunsFromProtectedStorage(const std::wstring& image) {
#if UPDATE_TEST_SWITCHES
    if (ForcedVerdict() != Forced::Real) return ForcedVerdict() == Forced::Protected;
#endif
    if (image.empty()) return false;
    const std::vector<std::wstring> parts = PathPrefixes(image);
    for (size_t i = 0; i < parts.size(); ++i) {
        const PathRole role = i + 1 == parts.size()   ? PathRole::Image
                              : i + 2 == parts.size() ? PathRole::OwnFolder
                                                      : PathRole::PathFolder;
        const wincore::UniqueHandle part(
            ::CreateFileW(parts[i].c_str(), READ_CONTROL | FILE_READ_ATTRIBUTES,
                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                          FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
        BY_HANDLE_FILE_INFORMATION info{};
        if (!part || !::GetFileInformationByHandle(part.get(), &info) ||
            (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) || !OnlyAdministratorsCanWrite(part.get(), role))
            return false;
    }
    return true;
}

// True when `file` is the file this process was started from: its path may have been
// given to another file since (a folder the user can write lets the running program be
// renamed away and another put in its place), the file the image was mapped from cannot.
bool IsOwnImage(HANDLE file) {
    using QueryVirtualMemory = LONG(NTAPI*)(HANDLE, PVOID, int, PVOID, SIZE_T, SIZE_T*);
    const auto query = reinterpret_cast<QueryVirtualMemory>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "NtQueryVirtualMemory")));
    if (!query) return false;
    // MemoryMappedFilenameInformation: the NT name of the file the image was mapped from.
    struct {
        USHORT length, maximumLength;
        PWSTR buffer;
        wchar_t text[32768];
    } name{};
    SIZE_T got = 0;
    if (query(::GetCurrentProcess(), ::GetModuleHandleW(nullptr), 2, &name, sizeof(name), &got) != 0 || !name.buffer)
        return false;
    std::wstring nt(name.buffer, name.length / sizeof(wchar_t));
    const std::wstring path = nt.rfind(L"\\??\\", 0) == 0 ? L"\\\\?\\" + nt.substr(4) : L"\\\\?\\GLOBALROOT" + nt;
    const wincore::UniqueHandle mapped(::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                                     OPEN_EXISTING, 0, nullptr));
    BY_HANDLE_FILE_INFORMATION a{}, b{};
    return mapped && ::GetFileInformationByHandle(file, &a) && ::GetFileInformationByHandle(mapped.get(), &b) &&
           a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
           a.nFileIndexLow == b.nFileIndexLow;
}

bool CopyWhole(HANDLE from, HANDLE to) {
    std::vector<char> block(256 * 1024);
    for (;;) {
        DWORD got = 0, written = 0;
        if (!::ReadFile(from, block.data(), static_cast<DWORD>(block.size()), &got, nullptr)) return false;
        if (got == 0) return true;
        if (!::WriteFile(to, block.data(), got, &written, nullptr) || written != got) return false;
    }
}

// Copies the program into a store folder, runs the copy, and gives its exit code.
ExitCode RunProtectedCopy(const std::wstring& image) {
    // The program's file, held from here: nobody can write it, rename it or delete it
    // while it is copied. It must be the file this process was started from.
    const wincore::UniqueHandle own(
        ::CreateFileW(image.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!own || !IsOwnImage(own.get())) return ExitCode::NoProtectedCopy;

    InstallerStore store;
    if (store.CreateFolder() != 0) return ExitCode::NoProtectedCopy;
    const size_t slash = image.rfind(L'\\');
    const HANDLE copy = store.CreateFileNamed(image.substr(slash + 1));  // its name: the message boxes' title
    if (!copy || !CopyWhole(own.get(), copy) || !store.HoldForStart() || !store.AtItsPlace()) {
        store.Discard();
        return ExitCode::NoProtectedCopy;
    }

    // The copy is told it is one through a handle to this process that it inherits.
    HANDLE self = nullptr;
    if (!::DuplicateHandle(::GetCurrentProcess(), ::GetCurrentProcess(), ::GetCurrentProcess(), &self,
                           PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, TRUE, 0)) {
        store.Discard();
        return ExitCode::NoProtectedCopy;
    }
    const wincore::UniqueHandle selfHandle(self);
    wchar_t value[64];
    std::swprintf(value, 64, L"%lu:%llX", static_cast<unsigned long>(::GetCurrentProcessId()),
                  static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(self)));
    ::SetEnvironmentVariableW(kCopyOf, value);

    // The same command line after the program's own path.
    const std::wstring tail = appframe::CommandLineTail(::GetCommandLineW());
    std::wstring line = L"\"" + store.path() + L"\"";
    if (!tail.empty()) line += L" " + tail;
    std::vector<wchar_t> cmd(line.begin(), line.end());
    cmd.push_back(L'\0');
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    ::GetStartupInfoW(&si);
    PROCESS_INFORMATION pi{};
    const BOOL started =
        ::CreateProcessW(store.path().c_str(), cmd.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
    ::SetEnvironmentVariableW(kCopyOf, nullptr);
    if (!started) {
        store.Discard();
        return ExitCode::NoProtectedCopy;
    }
    const wincore::UniqueHandle process(pi.hProcess), thread(pi.hThread);
    // The copy is this program's own, elevated like it: waited for as long as it runs.
    ::WaitForSingleObject(process.get(), INFINITE);
    DWORD code = 0;
    if (!::GetExitCodeProcess(process.get(), &code)) code = static_cast<DWORD>(ExitCode::NoProtectedCopy);
    store.Discard();
    return static_cast<ExitCode>(code);
}
}  // namespace

void RunFromProtectedStorage() {
    if (IsProtectedCopy()) return;
    const std::wstring image = OwnImagePath();
    if (RunsFromProtectedStorage(image)) return;
    ::ExitProcess(static_cast<UINT>(RunProtectedCopy(image)));
}

}  // namespace update
