#pragma once
// A child process for tests: started from the bin folder, its standard output read to
// the end on a thread of its own, ended (killed) by the destructor if still running.

#include <string>

#include <windows.h>

#include "wincore/unique_resource.h"

namespace testsupport {

class ChildProcess {
public:
    // program: file name in the bin folder (or a full path); args: the rest of the
    // command line, quoted by the caller.
    ChildProcess(const std::wstring& program, const std::wstring& args, bool capture_stdout = true);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    DWORD pid() const noexcept { return m_pid; }
    HANDLE handle() const noexcept { return m_process.get(); }

    // Waits for the end; returns the exit code, or -1 on timeout.
    long Wait(DWORD timeout_ms = 60000);
    // Everything the child printed (CR removed), complete once Wait returned an exit code.
    std::string Output();
    // Waits until the output holds `text` or the child ends; true when it appeared.
    bool WaitForOutput(const std::string& text, DWORD timeout_ms = 30000);
    void Kill() noexcept;

private:
    wincore::UniqueHandle m_process;
    wincore::UniqueHandle m_read;
    DWORD m_pid = 0;
    static DWORD WINAPI Reader(void* self);
    void ReadOutput();
    void JoinReader() noexcept;
    wincore::UniqueHandle m_reader;
    CRITICAL_SECTION m_lock;
    std::string m_output;
};

}  // namespace testsupport
