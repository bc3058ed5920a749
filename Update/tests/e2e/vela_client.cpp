// A stand-in for the client program: records the folder it was started in, which
// process started it and from where, so a test can tell who started which copy.
// Its log: the file named in "<its own path>.log-path" (written by whoever put it there:
// the fake installer, or a test planting a copy), else the file TORVIA_TEST_LOG names. A
// client started by the desktop shell has the shell's environment, not the test's, so
// the file beside it is read first.
#include <windows.h>

#include <tlhelp32.h>

#include <string>

#include "testsupport/text_file.h"
#include "wincore/text.h"
#include "wincore/unique_resource.h"

namespace {
// The log named beside this program; empty when there is none.
std::wstring LogBesideMe(const std::wstring& self) {
    const wincore::UniqueHandle f(::CreateFileW((self + L".log-path").c_str(), GENERIC_READ,
                                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                                OPEN_EXISTING, 0, nullptr));
    char text[2048] = {};
    DWORD got = 0;
    if (!f || !::ReadFile(f.get(), text, sizeof(text) - 1, &got, nullptr)) return {};
    std::string path(text, got);
    while (!path.empty() && (path.back() == '\n' || path.back() == '\r')) path.pop_back();
    return wincore::Utf8ToWide(path);
}

DWORD ParentProcessId() {
    const wincore::UniqueHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    const DWORD self = ::GetCurrentProcessId();
    if (snapshot && ::Process32FirstW(snapshot.get(), &entry)) {
        do {
            if (entry.th32ProcessID == self) return entry.th32ParentProcessID;
        } while (::Process32NextW(snapshot.get(), &entry));
    }
    return 0;
}

// What follows the program's name on the command line.
std::wstring Arguments() {
    const wchar_t* p = ::GetCommandLineW();
    const bool quoted = *p == L'"';
    for (++p; *p && (quoted ? *p != L'"' : *p != L' '); ++p) {}
    if (quoted && *p) ++p;
    while (*p == L' ') ++p;
    return p;
}
}  // namespace

int wmain() {
    wchar_t self[MAX_PATH] = {}, cwd[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    ::GetCurrentDirectoryW(MAX_PATH, cwd);
    const std::wstring log = LogBesideMe(self);
    auto record = [&](const std::wstring& line) {
        return log.empty() ? testsupport::AppendLineToFileNamedBy(L"TORVIA_TEST_LOG", line)
                           : testsupport::AppendLine(log, line);
    };
    const bool ok =
        record(std::wstring(L"client cwd=") + cwd) &&
        record(L"client parent=" + std::to_wstring(ParentProcessId()) + L" image=" + self + L" args=" + Arguments());
    return ok ? 0 : 1;
}
