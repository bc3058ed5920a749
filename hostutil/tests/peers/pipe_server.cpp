// Plays the chat-message server: serves \\.\pipe\ashgrove_pavo_danmu for one client,
// reads until the client closes, prints "received <n> hex=<bytes>", then tries to act
// as the client (ImpersonateNamedPipeClient) and prints "impersonation <level>": the
// SECURITY_IMPERSONATION_LEVEL of the token it got (0 anonymous, 1 identification,
// 2 impersonation, 3 delegation), or "impersonation none" when it got none.
//   hostutil_pipe_server [inbound]
// inbound: the pipe only takes data from clients; a client opening it read-write (as
// pipclient does) is refused.
#include <cstdio>
#include <cwchar>
#include <string>

#include <windows.h>

#include "testsupport/hex.h"
#include "wincore/unique_resource.h"

namespace {

// What a server that took the pipe's name could do with the client's identity.
std::string Impersonation(HANDLE pipe) {
    std::string result = "impersonation none";
    if (!::ImpersonateNamedPipeClient(pipe)) return result;
    wincore::UniqueHandle token;
    SECURITY_IMPERSONATION_LEVEL level{};
    DWORD size = 0;
    if (::OpenThreadToken(::GetCurrentThread(), TOKEN_QUERY, TRUE, token.put()) &&
        ::GetTokenInformation(token.get(), TokenImpersonationLevel, &level, sizeof level, &size))
        result = "impersonation " + std::to_string(static_cast<int>(level));
    token.reset();
    ::RevertToSelf();
    return result;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const bool inbound = argc > 1 && std::wcscmp(argv[1], L"inbound") == 0;
    wincore::UniqueHandle pipe(
        ::CreateNamedPipeW(L"\\\\.\\pipe\\ashgrove_pavo_danmu", inbound ? PIPE_ACCESS_INBOUND : PIPE_ACCESS_DUPLEX,
                           PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT, 1, 4096, 4096, 0, nullptr));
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
    std::string impersonation = "impersonation none";
    while (::ReadFile(pipe.get(), buf, sizeof buf, &n, nullptr) && n > 0) {
        if (received.empty()) impersonation = Impersonation(pipe.get());  // while the client is connected
        received.append(buf, n);
    }
    std::printf("received %zu hex=%s\n", received.size(), testsupport::HexLower(received).c_str());

    std::printf("%s\n", impersonation.c_str());
    return 0;
}
