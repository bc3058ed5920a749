#include "pipe_client.h"

#include <cstdio>

#include <windows.h>

#include "chat_request.h"
#include "wincore/unique_resource.h"

namespace hostutil {

// The diagnostics go through the C runtime's stdout, flushed at once so that a caller
// reading our output through a pipe sees each line when it happens.
#define HOSTUTIL_REPORT(...) (std::printf(__VA_ARGS__), std::fflush(stdout))

std::int32_t ProbeChatPipe() noexcept {
    if (!::WaitNamedPipeW(kChatPipeName, NMPWAIT_WAIT_FOREVER)) {
        HOSTUTIL_REPORT("CreateNamedPipe failed with error %lx \n", ::GetLastError());
        return -1;
    }
    // Whoever serves the pipe may identify us but never act as us: a process that took
    // the pipe's name first gets no usable impersonation of the client.
    wincore::UniqueHandle pipe(::CreateFileW(kChatPipeName, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                             SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION, nullptr));
    if (!pipe) {
        HOSTUTIL_REPORT("CreateFile failed with error %lx \n", ::GetLastError());
        return -1;
    }
    const ChatRequest request = BuildChatRequest();
    DWORD written = 0;
    if (!::WriteFile(pipe.get(), request.data(), static_cast<DWORD>(request.size()), &written, nullptr)) {
        HOSTUTIL_REPORT("WriteFile failed with error %lx \n", ::GetLastError());
        return -1;
    }
    HOSTUTIL_REPORT("Wrote %d bytes \n", static_cast<int>(written));
    return 0;
}

}  // namespace hostutil
