// A stand-in for the client's installer, signed at test time like the real one.
// It records its command line and whether its own file was tampered with, tries to
// change the file it was started from (the updater must be holding it so that nobody
// can), and "installs" the client program VELA.exe into the target directory: the /DIR="..." switch, else the directory in
// TORVIA_TEST_TARGET. Its log is the file named by TORVIA_TEST_LOG.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "tamper_marker.h"
#include "testsupport/text_file.h"
#include "wincore/unique_resource.h"

namespace {
void Log(const std::wstring& line) { testsupport::AppendLineToFileNamedBy(L"TORVIA_TEST_LOG", line); }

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
}  // namespace

int wmain() {
    Log(std::wstring(L"installer cmdline=") + ::GetCommandLineW());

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
        const wincore::UniqueHandle d(::CreateFileW(self, DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                                    nullptr, OPEN_EXISTING, 0, nullptr));
        Log(std::wstring(L"installer delete=") + Outcome(static_cast<bool>(d)));
    }

    std::wstring cmd = ::GetCommandLineW();
    std::wstring target;
    const size_t dir = cmd.find(L" /DIR=\"");
    if (dir != std::wstring::npos) {
        const size_t start = dir + 7, end = cmd.find(L'"', start);
        target = cmd.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
    } else {
        wchar_t env[MAX_PATH] = {};
        ::GetEnvironmentVariableW(L"TORVIA_TEST_TARGET", env, MAX_PATH);
        target = env;
    }
    ::CreateDirectoryW(target.c_str(), nullptr);
    wchar_t client[MAX_PATH] = {};
    ::GetEnvironmentVariableW(L"TORVIA_TEST_CLIENT", client, MAX_PATH);
    const bool copied = ::CopyFileW(client, (target + L"\\VELA.exe").c_str(), FALSE) != FALSE;
    Log(L"installer installed=" + target + (copied ? L" ok" : L" failed"));
    std::printf("installer output that the updater discards\n");
    return 0;
}
