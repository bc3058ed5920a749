// Plays the chat-message server: serves \\.\pipe\ashgrove_pavo_danmu for one client,
// reads until the client closes, prints "received <n> hex=<bytes>".
//   hostutil_pipe_server [inbound]
// inbound: the pipe only takes data from clients; a client opening it read-write (as
// pipclient does) is refused.
#include <cstdio>
#include <cwchar>
#include <string>

#include <windows.h>

#include "wincore/unique_resource.h"

int wmain(int argc, wchar_t** argv) {
    const bool inbound = argc > 1 && std::wcscmp(argv[1], L"inbound") == 0;
    wincore::UniqueHandle pipe(::CreateNamedPipeW(L"\\\\.\\pipe\\ashgrove_pavo_danmu",
                                                  inbound ? PIPE_ACCESS_INBOUND : PIPE_ACCESS_DUPLEX,
                                                  PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT, 1, 4096, 4096, 0,
                                                  nullptr));
    if (!pipe) {
        std::printf("CreateNamedPipe error %lu\n", static_cast<unsigned long>(::GetLastError()));
        return 4;
    }
    std::printf("listening\n");
    std::fflush(stdout);
    if (!::ConnectNamedPipe(pipe.get(), nullptr) && ::GetLastError() != ERROR_PIPE_CONNECTED) return 4;
    std::string received;
    char buf[512];
    DWORD n = 0;
    while (::ReadFile(pipe.get(), buf, sizeof buf, &n, nullptr) && n > 0) received.append(buf, n);
    std::string hex;
    for (unsigned char c : received) {
        char b[3];
        std::snprintf(b, sizeof b, "%02x", c);
        hex += b;
    }
    std::printf("received %zu hex=%s\n", received.size(), hex.c_str());
    return 0;
}
