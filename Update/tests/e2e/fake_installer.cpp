// A stand-in for the client's installer, signed at test time like the real one.
// It records its command line, its current folder and TEMP/TMP, and whether its own file
// was tampered with, tries to
// change the file it was started from (the updater must be holding it so that nobody
// can), "installs" the client program VELA.exe into the target directory (the
// /DIR="..." switch, else the directory in TORVIA_TEST_TARGET) and, as the real
// installer does, records that folder as InstallLocation in the client's uninstall
// entry under HKEY_LOCAL_MACHINE (the 32-bit view, as a 32-bit setup writes it;
// TORVIA_TEST_REGISTRY_VIEW=64 for the 64-bit view, TORVIA_TEST_NO_RECORD=1 for none).
// Beside the client it leaves "VELA.exe.log-path" naming the log, for a client started
// with another environment than the test's. Its log is the file named by
// TORVIA_TEST_LOG. TORVIA_TEST_INSTALLER_WAIT names an event it waits for (at most two
// minutes) before it ends; TORVIA_TEST_INSTALLER_EXIT is its exit code (default 0).
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <cstring>
#include <string>

#include "tamper_marker.h"
#include "testsupport/text_file.h"
#include "wincore/text.h"
#include "wincore/unique_resource.h"

namespace {
void Log(const std::wstring& line) { testsupport::AppendLineToFileNamedBy(L"TORVIA_TEST_LOG", line); }

std::wstring Env(const wchar_t* name) {
    wchar_t value[MAX_PATH] = {};
    const DWORD n = ::GetEnvironmentVariableW(name, value, MAX_PATH);
    return n && n < MAX_PATH ? value : L"";
}

const wchar_t* Outcome(bool succeeded) { return succeeded ? L"allowed" : L"denied"; }

// Whether the bytes this process was started from carry the test writer's marker.
const wchar_t* ImageState(const wchar_t* self) {
    wincore::UniqueHandle f(::CreateFileW(self, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                          nullptr, OPEN_EXISTING, 0, nullptr));
    char bytes[sizeof(update_e2e::kTamperMarker)] = {};
    DWORD got = 0;
    if (!f || ::SetFilePointer(f.get(), update_e2e::kTamperOffset, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER ||
        !::ReadFile(f.get(), bytes, sizeof(bytes), &got, nullptr) || got != sizeof(bytes))
        return L"unreadable";
    return std::memcmp(bytes, update_e2e::kTamperMarker, sizeof(bytes)) == 0 ? L"tampered" : L"as signed";
}

// The uninstall entry as the real installer writes it: the folder with a trailing
// backslash, and the version.
bool RecordInstallLocation(const std::wstring& target) {
    const REGSAM view = Env(L"TORVIA_TEST_REGISTRY_VIEW") == L"64" ? KEY_WOW64_64KEY : KEY_WOW64_32KEY;
    wincore::UniqueHKey key;
    if (::RegCreateKeyExW(HKEY_LOCAL_MACHINE,
                          L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\"
                          L"{FF64B90F-512B-479C-BFD2-7FBDB56DF4A6}_is1",
                          0, nullptr, 0, KEY_WRITE | view, nullptr, key.put(), nullptr) != ERROR_SUCCESS)
        return false;
    const std::wstring location = target + L"\\";
    const wchar_t version[] = L"2.0.1";
    return ::RegSetValueExW(key.get(), L"InstallLocation", 0, REG_SZ, reinterpret_cast<const BYTE*>(location.c_str()),
                            static_cast<DWORD>((location.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS &&
           ::RegSetValueExW(key.get(), L"DisplayVersion", 0, REG_SZ, reinterpret_cast<const BYTE*>(version),
                            sizeof(version)) == ERROR_SUCCESS;
}

void WriteText(const std::wstring& path, const std::wstring& text) {
    const wincore::UniqueHandle f(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    const std::string bytes = wincore::WideToUtf8(text);
    DWORD written = 0;
    if (f) ::WriteFile(f.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}
}  // namespace

int wmain() {
    Log(std::wstring(L"installer cmdline=") + ::GetCommandLineW());
    // Where it was started, and where it would unpack what it runs.
    wchar_t cwd[MAX_PATH] = {};
    ::GetCurrentDirectoryW(MAX_PATH, cwd);
    Log(L"installer cwd=" + std::wstring(cwd) + L" temp=" + Env(L"TEMP") + L" tmp=" + Env(L"TMP") + L" drive-u=" +
        Env(L"=U:"));

    wchar_t self[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    Log(std::wstring(L"installer image=") + ImageState(self));
    // Another process trying to replace the proved file while it runs.
    {
        const wincore::UniqueHandle w(::CreateFileW(self, GENERIC_WRITE,
                                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                                    OPEN_EXISTING, 0, nullptr));
        Log(std::wstring(L"installer write=") + Outcome(static_cast<bool>(w)));
    }
    const std::wstring moved = std::wstring(self) + L".moved";
    const bool renamed = ::MoveFileExW(self, moved.c_str(), 0) != FALSE;
    Log(std::wstring(L"installer rename=") + Outcome(renamed));
    if (renamed) ::MoveFileExW(moved.c_str(), self, 0);
    {
        const wincore::UniqueHandle d(::CreateFileW(
            self, DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0, nullptr));
        Log(std::wstring(L"installer delete=") + Outcome(static_cast<bool>(d)));
    }

    std::wstring cmd = ::GetCommandLineW();
    std::wstring target;
    const size_t dir = cmd.find(L" /DIR=\"");
    if (dir != std::wstring::npos) {
        const size_t start = dir + 7, end = cmd.find(L'"', start);
        target = cmd.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
    } else {
        target = Env(L"TORVIA_TEST_TARGET");
    }
    const DWORD made = ::CreateDirectoryW(target.c_str(), nullptr) ? ERROR_SUCCESS : ::GetLastError();
    const std::wstring client = target + L"\\VELA.exe";
    const bool copied = ::CopyFileW(Env(L"TORVIA_TEST_CLIENT").c_str(), client.c_str(), FALSE) != FALSE;
    const DWORD copyError = copied ? ERROR_SUCCESS : ::GetLastError();
    WriteText(client + L".log-path", Env(L"TORVIA_TEST_LOG"));
    // On a failure, what the folder and the copy said: a test that fails here says why.
    Log(L"installer installed=" + target +
        (copied ? std::wstring(L" ok")
                : L" failed (folder " + std::to_wstring(made) + L", copy " + std::to_wstring(copyError) + L")"));
    if (Env(L"TORVIA_TEST_NO_RECORD") != L"1")
        Log(std::wstring(L"installer recorded=") + (RecordInstallLocation(target) ? L"ok" : L"failed"));
    std::printf("installer output that the updater discards\n");

    if (const std::wstring wait = Env(L"TORVIA_TEST_INSTALLER_WAIT"); !wait.empty()) {
        const wincore::UniqueHandle go(::OpenEventW(SYNCHRONIZE, FALSE, wait.c_str()));
        Log(L"installer waiting");
        if (go) ::WaitForSingleObject(go.get(), 120000);
    }
    const int code = static_cast<int>(std::wcstol(Env(L"TORVIA_TEST_INSTALLER_EXIT").c_str(), nullptr, 10));
    Log(L"installer exit=" + std::to_wstring(code));
    return code;
}
