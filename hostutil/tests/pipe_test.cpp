// pipclient against a real pipe server process; pipclient runs in a client process of
// its own (hostutil_peer.exe) so that its standard output can be read.

#include <string>

#include <gtest/gtest.h>
#include <windows.h>

#include "chat_request.h"
#include "testsupport/hex.h"
#include "testsupport/process.h"

namespace {

using testsupport::ChildProcess;

TEST(PipeClient, ServerReceivesExactlyTheRequest) {
    ChildProcess server(L"hostutil_pipe_server.exe", L"");
    ASSERT_TRUE(server.WaitForOutput("listening")) << server.Output();
    ChildProcess client(L"hostutil_peer.exe", L"pipe");
    ASSERT_EQ(client.Wait(30000), 0);
    EXPECT_EQ(client.Output(), "Wrote 130 bytes \nresult 0\n");
    ASSERT_EQ(server.Wait(30000), 0);
    const std::string received = server.Output();
    EXPECT_NE(received.find("received 130 hex=" + testsupport::HexLower(hostutil::BuildChatRequest()) + "\n"),
              std::string::npos)
        << received;
    EXPECT_NE(received.find("hex=7b"), std::string::npos) << "starts with {";
}

// A process that takes the pipe's name first must not be able to act as the client: the
// client asks for identification only (SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION),
// so the server gets a token it can query (SecurityIdentification, 1) but not act with.
// Wine's ImpersonateNamedPipeClient ignores what the client asked for (the server always
// impersonates itself at level 2), so under Wine the flags are read where the library
// passes them to CreateFileW instead.
TEST(PipeClient, ServerMayIdentifyButNeverImpersonateTheClient) {
    ChildProcess server(L"hostutil_pipe_server.exe", L"");
    ASSERT_TRUE(server.WaitForOutput("listening")) << server.Output();
    ChildProcess client(L"hostutil_peer.exe", L"pipe-open");
    ASSERT_EQ(client.Wait(30000), 0);
    EXPECT_EQ(client.Output(), "Wrote 130 bytes \nresult 0\ncreatefile flags=0x00110000\n")
        << "SECURITY_SQOS_PRESENT (0x100000) | SECURITY_IDENTIFICATION (0x10000), nothing else";
    ASSERT_EQ(server.Wait(30000), 0);
    const std::string received = server.Output();
    EXPECT_NE(received.find("received 130 hex=" + testsupport::HexLower(hostutil::BuildChatRequest()) + "\n"),
              std::string::npos)
        << "not a byte of the request changes";
    const bool wine = ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
    if (!wine) {
        EXPECT_NE(received.find("impersonation 1\n"), std::string::npos) << received;
    }
}

TEST(PipeClient, NoServerGivesErrorTwo) {
    ChildProcess client(L"hostutil_peer.exe", L"pipe");
    ASSERT_EQ(client.Wait(30000), 0);
    EXPECT_EQ(client.Output(), "CreateNamedPipe failed with error 2 \nresult -1\n");
}

TEST(PipeClient, ServerThatOnlyReadsRefusesTheReadWriteOpen) {
    ChildProcess server(L"hostutil_pipe_server.exe", L"inbound");
    ASSERT_TRUE(server.WaitForOutput("listening")) << server.Output();
    ChildProcess client(L"hostutil_peer.exe", L"pipe");
    ASSERT_EQ(client.Wait(30000), 0);
    EXPECT_EQ(client.Output(), "CreateFile failed with error 5 \nresult -1\n");
}

}  // namespace
