#pragma once
// Processes that only wait, so a process list has as many entries as a benchmark wants:
// hostutil_sleeper started `n` times, sharing the benchmark's console (no console host
// each), its output going nowhere; ended when the object goes.

#include <string>
#include <vector>

#include <windows.h>

#include "testsupport/paths.h"
#include "wincore/unique_resource.h"

namespace hostutil_bench {

struct Sleepers {
    std::vector<wincore::UniqueHandle> processes;
    explicit Sleepers(int n) {
        std::wstring path = testsupport::BinPath(L"hostutil_sleeper.exe");
        SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
        wincore::UniqueHandle nul(
            ::CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_WRITE, &sa, OPEN_EXISTING, 0, nullptr));
        for (int i = 0; i < n; ++i) {
            std::wstring cmd = L"\"" + path + L"\" 300000";
            STARTUPINFOW si{};
            si.cb = sizeof si;
            si.dwFlags = STARTF_USESTDHANDLES;
            si.hStdOutput = si.hStdError = nul.get();
            PROCESS_INFORMATION pi{};
            if (!::CreateProcessW(path.c_str(), cmd.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi))
                break;
            const wincore::UniqueHandle thread(pi.hThread);
            processes.emplace_back(pi.hProcess);
        }
        ::Sleep(2000);  // let them settle
    }
    ~Sleepers() {
        for (auto& p : processes) ::TerminateProcess(p.get(), 0);
        for (auto& p : processes) ::WaitForSingleObject(p.get(), 5000);
    }
};

}  // namespace hostutil_bench
