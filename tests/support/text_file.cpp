#include "testsupport/text_file.h"

#include <windows.h>

#include "wincore/text.h"
#include "wincore/unique_resource.h"

namespace testsupport {

bool AppendLine(const std::wstring& path, std::wstring_view line) {
    const wincore::UniqueHandle file(::CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                                   nullptr, OPEN_ALWAYS, 0, nullptr));
    if (!file) return false;
    // One write: lines of peers writing at the same time do not interleave.
    const std::string text = wincore::WideToUtf8(std::wstring(line) + L"\n");
    DWORD written = 0;
    return ::WriteFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
           written == text.size();
}

bool AppendLineToFileNamedBy(const wchar_t* variable, std::wstring_view line) {
    const DWORD n = ::GetEnvironmentVariableW(variable, nullptr, 0);
    if (n == 0) return false;
    std::wstring path(n, L'\0');
    const DWORD got = ::GetEnvironmentVariableW(variable, path.data(), n);
    if (got == 0 || got >= n) return false;
    path.resize(got);
    return AppendLine(path, line);
}

}  // namespace testsupport
