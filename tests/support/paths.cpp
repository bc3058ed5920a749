#include "testsupport/paths.h"

#include <atomic>

#include <windows.h>

namespace testsupport {

std::wstring BinDir() {
    wchar_t buf[MAX_PATH * 2];
    const DWORD n = ::GetModuleFileNameW(nullptr, buf, static_cast<DWORD>(std::size(buf)));
    std::wstring path(buf, n);
    return path.substr(0, path.find_last_of(L"\\/"));
}

std::wstring BinPath(const std::wstring& name) { return BinDir() + L"\\" + name; }

std::wstring ArtifactDir() {
    wchar_t buf[MAX_PATH * 2];
    const DWORD n = ::GetEnvironmentVariableW(L"TORVIA_ARTIFACTS", buf, static_cast<DWORD>(std::size(buf)));
    std::wstring dir = (n > 0 && n < std::size(buf)) ? std::wstring(buf, n) : BinDir() + L"\\..\\artifacts";
    ::CreateDirectoryW(dir.c_str(), nullptr);
    return dir;
}

std::wstring UniqueName(const std::wstring& stem) {
    static std::atomic<unsigned> counter{0};
    return stem + L"." + std::to_wstring(::GetCurrentProcessId()) + L"." + std::to_wstring(counter++);
}

}  // namespace testsupport
