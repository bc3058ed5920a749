// A stand-in for the client's installer, signed at test time like the real one.
// It records its command line, tries to change the file it was started from (the
// updater must be holding it so that nobody can), and "installs" the client program
// VELA.exe into the target directory: the /DIR="..." switch, else the directory in
// TORVIA_TEST_TARGET. Its log is the file named by TORVIA_TEST_LOG.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {
void Log(const std::wstring& line) {
    wchar_t log[MAX_PATH] = {};
    if (!::GetEnvironmentVariableW(L"TORVIA_TEST_LOG", log, MAX_PATH)) return;
    HANDLE f = ::CreateFileW(log, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return;
    const std::wstring text = line + L"\n";
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), utf8.data(), n, nullptr, nullptr);
    DWORD written = 0;
    ::WriteFile(f, utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr);
    ::CloseHandle(f);
}

const wchar_t* Outcome(bool succeeded) { return succeeded ? L"allowed" : L"denied"; }
}  // namespace

int wmain() {
    Log(std::wstring(L"installer cmdline=") + ::GetCommandLineW());

    wchar_t self[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    // Another process trying to replace the proved file while it runs.
    HANDLE w = ::CreateFileW(self, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, 0, nullptr);
    Log(std::wstring(L"installer write=") + Outcome(w != INVALID_HANDLE_VALUE));
    if (w != INVALID_HANDLE_VALUE) ::CloseHandle(w);
    const std::wstring moved = std::wstring(self) + L".moved";
    const bool renamed = ::MoveFileExW(self, moved.c_str(), 0) != FALSE;
    Log(std::wstring(L"installer rename=") + Outcome(renamed));
    if (renamed) ::MoveFileExW(moved.c_str(), self, 0);
    HANDLE d = ::CreateFileW(self, DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, 0, nullptr);
    Log(std::wstring(L"installer delete=") + Outcome(d != INVALID_HANDLE_VALUE));
    if (d != INVALID_HANDLE_VALUE) ::CloseHandle(d);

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
