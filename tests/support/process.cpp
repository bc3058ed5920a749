#include "testsupport/process.h"

#include <cstdio>
#include <stdexcept>

#include "testsupport/paths.h"

namespace testsupport {

ChildProcess::ChildProcess(const std::wstring& program, const std::wstring& args, bool capture_stdout) {
    ::InitializeCriticalSection(&m_lock);
    const std::wstring path = program.find_first_of(L"\\/:") == std::wstring::npos ? BinPath(program) : program;
    std::wstring cmd = L"\"" + path + L"\" " + args;

    STARTUPINFOW si{};
    si.cb = sizeof si;
    wincore::UniqueHandle write_end;
    if (capture_stdout) {
        SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
        HANDLE r = nullptr, w = nullptr;
        if (!::CreatePipe(&r, &w, &sa, 0)) throw std::runtime_error("CreatePipe failed");
        m_read.reset(r);
        write_end.reset(w);
        ::SetHandleInformation(r, HANDLE_FLAG_INHERIT, 0);
        si.dwFlags = STARTF_USESTDHANDLES;
        si.hStdOutput = w;
        si.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
        si.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    }
    PROCESS_INFORMATION pi{};
    // Wine reports ERROR_INTERNAL_ERROR when the new host process died before its start-up
    // completed (its server connection closed with no exit code); seen about once in a few
    // thousand starts under the full parallel suite, never for a bad program. Only that is
    // tried again, and it is said on stderr so it stays visible.
    DWORD error = 0;
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (::CreateProcessW(path.c_str(), cmd.data(), nullptr, nullptr, capture_stdout, 0, nullptr, nullptr, &si,
                             &pi)) {
            error = 0;
            break;
        }
        error = ::GetLastError();
        if (error != ERROR_INTERNAL_ERROR) break;
        std::fprintf(stderr, "CreateProcess gave ERROR_INTERNAL_ERROR for %ls; starting it again\n", path.c_str());
    }
    if (error != 0) {
        ::DeleteCriticalSection(&m_lock);
        throw std::runtime_error("CreateProcess failed: error " + std::to_string(error));
    }
    wincore::UniqueHandle(pi.hThread).reset();  // only the process is watched
    m_process.reset(pi.hProcess);
    m_pid = pi.dwProcessId;
    write_end.reset();  // only the child holds the write end now: EOF when it ends
    if (m_read) {
        // A thread of the system's, not std::thread: the C++ run-time's threads make state
        // of their own the first time (the fault sweep counts what a process holds).
        m_reader.reset(::CreateThread(nullptr, 0, &ChildProcess::Reader, this, 0, nullptr));
        if (!m_reader) {
            Kill();
            m_process.reset();
            ::DeleteCriticalSection(&m_lock);
            throw std::runtime_error("no thread to read the child's output");
        }
    }
}

DWORD WINAPI ChildProcess::Reader(void* self) {
    static_cast<ChildProcess*>(self)->ReadOutput();
    return 0;
}

void ChildProcess::ReadOutput() {
    char buf[4096];
    DWORD n = 0;
    while (::ReadFile(m_read.get(), buf, sizeof buf, &n, nullptr) && n > 0) {
        ::EnterCriticalSection(&m_lock);
        for (DWORD i = 0; i < n; ++i)
            if (buf[i] != '\r') m_output.push_back(buf[i]);
        ::LeaveCriticalSection(&m_lock);
    }
}

void ChildProcess::JoinReader() noexcept {
    if (m_reader) ::WaitForSingleObject(m_reader.get(), INFINITE);
    m_reader.reset();
}

ChildProcess::~ChildProcess() {
    Kill();
    JoinReader();
    ::DeleteCriticalSection(&m_lock);
}

long ChildProcess::Wait(DWORD timeout_ms) {
    if (::WaitForSingleObject(m_process.get(), timeout_ms) != WAIT_OBJECT_0) return -1;
    JoinReader();
    DWORD code = 0;
    ::GetExitCodeProcess(m_process.get(), &code);
    return static_cast<long>(code);
}

std::string ChildProcess::Output() {
    ::EnterCriticalSection(&m_lock);
    std::string copy = m_output;
    ::LeaveCriticalSection(&m_lock);
    return copy;
}

bool ChildProcess::WaitForOutput(const std::string& text, DWORD timeout_ms) {
    const DWORD start = ::GetTickCount();
    for (;;) {
        if (Output().find(text) != std::string::npos) return true;
        if (::WaitForSingleObject(m_process.get(), 0) == WAIT_OBJECT_0) {
            JoinReader();
            return Output().find(text) != std::string::npos;
        }
        if (::GetTickCount() - start > timeout_ms) return false;
        ::Sleep(5);
    }
}

void ChildProcess::Kill() noexcept {
    if (m_process && ::WaitForSingleObject(m_process.get(), 0) == WAIT_TIMEOUT) {
        ::TerminateProcess(m_process.get(), 1);
        ::WaitForSingleObject(m_process.get(), 5000);
    }
}

}  // namespace testsupport
