// A stand-in for the client program: records the directory it was started in.
#include <windows.h>

#include <string>

int wmain() {
    wchar_t cwd[MAX_PATH] = {}, log[MAX_PATH] = {};
    ::GetCurrentDirectoryW(MAX_PATH, cwd);
    if (!::GetEnvironmentVariableW(L"TORVIA_TEST_LOG", log, MAX_PATH)) return 1;
    HANDLE f = ::CreateFileW(log, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return 1;
    const std::wstring text = std::wstring(L"client cwd=") + cwd + L"\n";
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), utf8.data(), n, nullptr, nullptr);
    DWORD written = 0;
    ::WriteFile(f, utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr);
    ::CloseHandle(f);
    return 0;
}
