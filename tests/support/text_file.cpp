#include "testsupport/text_file.h"

#include <windows.h>

#include "wincore/text.h"
#include "wincore/unique_resource.h"

namespace testsupport {

bool AppendLine(const std::wstring& path, std::wstring_view line) {
    const wincore::UniqueHandle file(::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                                   nullptr, OPEN_ALWAYS, 0, nullptr));
    if (!file) return false;
    const std::string text = wincore::WideToUtf8(std::wstring(line) + L"\n");
    // Writers take turns through a lock on one byte far past any real data (readers of
    // the log are not blocked); each finds the end and writes its line in one call.
    // An append-only handle alone is not enough: Wine does not make "write at the end"
    // one step for two handles, and a line could overwrite another.
    OVERLAPPED turn{};
    turn.OffsetHigh = 0x7FFFFFFF;
    if (!::LockFileEx(file.get(), LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &turn)) return false;
    LARGE_INTEGER end{};
    DWORD written = 0;
    const bool ok = ::SetFilePointerEx(file.get(), LARGE_INTEGER{}, &end, FILE_END) &&
                    ::WriteFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
                    written == text.size();
    ::UnlockFileEx(file.get(), 0, 1, 0, &turn);
    return ok;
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
