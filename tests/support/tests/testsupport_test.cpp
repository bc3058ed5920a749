// The helpers the tests and their peers share: the log appender, hex text, finding windows,
// counting handles.
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "testsupport/handles.h"
#include "testsupport/hex.h"
#include "testsupport/text_file.h"
#include "testsupport/window_capture.h"

namespace {

std::string ReadAll(const std::wstring& path) {
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::wstring FreshFile(const wchar_t* name) {
    wchar_t dir[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, dir);
    std::wstring path = std::wstring(dir) + name + std::to_wstring(::GetCurrentProcessId()) + L".log";
    ::DeleteFileW(path.c_str());
    return path;
}

TEST(AppendLine, CreatesAppendsAndWritesUtf8) {
    const std::wstring path = FreshFile(L"append-line-");
    ASSERT_TRUE(testsupport::AppendLine(path, L"installer cmdline=\"a b\""));
    ASSERT_TRUE(testsupport::AppendLine(path, L"client cwd=C:\\安装"));
    EXPECT_EQ(ReadAll(path), "installer cmdline=\"a b\"\nclient cwd=C:\\\xE5\xAE\x89\xE8\xA3\x85\n");
    EXPECT_FALSE(testsupport::AppendLine(L"Z:\\no\\such\\folder\\x.log", L"lost"));
    ::DeleteFileW(path.c_str());
}

// Writers at the same time: every line arrives whole.
TEST(AppendLine, ConcurrentWritersKeepWholeLines) {
    const std::wstring path = FreshFile(L"append-many-");
    std::vector<std::thread> writers;
    for (int w = 0; w < 4; ++w)
        writers.emplace_back([&, w] {
            for (int i = 0; i < 50; ++i) testsupport::AppendLine(path, L"writer " + std::to_wstring(w) + L" line");
        });
    for (auto& t : writers) t.join();
    std::istringstream lines(ReadAll(path));
    int count = 0;
    for (std::string line; std::getline(lines, line); ++count)
        EXPECT_TRUE(line.rfind("writer ", 0) == 0 && line.size() == 13) << line;
    EXPECT_EQ(count, 200);
    ::DeleteFileW(path.c_str());
}

TEST(AppendLine, FileNamedByTheEnvironment) {
    const std::wstring path = FreshFile(L"append-env-");
    ::SetEnvironmentVariableW(L"TESTSUPPORT_APPEND_LOG", nullptr);
    EXPECT_FALSE(testsupport::AppendLineToFileNamedBy(L"TESTSUPPORT_APPEND_LOG", L"nowhere"));
    ::SetEnvironmentVariableW(L"TESTSUPPORT_APPEND_LOG", path.c_str());
    EXPECT_TRUE(testsupport::AppendLineToFileNamedBy(L"TESTSUPPORT_APPEND_LOG", L"here"));
    EXPECT_EQ(ReadAll(path), "here\n");
    ::SetEnvironmentVariableW(L"TESTSUPPORT_APPEND_LOG", nullptr);
    ::DeleteFileW(path.c_str());
}

}  // namespace

namespace {

TEST(HexLower, TwoLowerCaseDigitsPerByte) {
    EXPECT_EQ(testsupport::HexLower(std::string()), "");
    EXPECT_EQ(testsupport::HexLower(std::string("{\x00\xff\x0a", 4)), "7b00ff0a");
    const std::vector<std::uint8_t> bytes{0x01, 0xAB, 0x80};
    EXPECT_EQ(testsupport::HexLower(bytes), "01ab80");
}

}  // namespace

namespace {

// A window of this process, found by what the caller accepts; none while it is hidden.
// The leak checks' instrument: every handle opened is counted, and every one closed is
// gone again, also past a gap left by closed handles.
TEST(OwnHandleCount, FollowsHandlesOpenedAndClosed) {
    const long before = testsupport::OwnHandleCount();
    ASSERT_GT(before, 0);
    std::vector<HANDLE> events;
    for (int i = 0; i < 300; ++i) events.push_back(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    EXPECT_EQ(testsupport::OwnHandleCount(), before + 300);
    for (int i = 0; i < 299; ++i) ::CloseHandle(events[i]);  // the last one stays, behind the gap
    EXPECT_EQ(testsupport::OwnHandleCount(), before + 1);
    ::CloseHandle(events.back());
    EXPECT_EQ(testsupport::OwnHandleCount(), before);
}

TEST(ProcessWindow, FoundByPredicateOnlyWhenVisible) {
    const HWND hwnd = ::CreateWindowExW(WS_EX_TOOLWINDOW, L"STATIC", L"testsupport-probe", WS_POPUP, 1200, 900, 20, 20,
                                        nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(hwnd);
    auto isProbe = [hwnd](HWND h) { return h == hwnd; };
    EXPECT_EQ(testsupport::FindVisibleProcessWindow(::GetCurrentProcessId(), isProbe), nullptr);
    ::ShowWindow(hwnd, SW_SHOWNOACTIVATE);
    EXPECT_EQ(testsupport::WaitForVisibleProcessWindow(::GetCurrentProcessId(), isProbe), hwnd);
    EXPECT_EQ(testsupport::FindVisibleProcessWindow(::GetCurrentProcessId(), [](HWND) { return false; }), nullptr);
    EXPECT_EQ(testsupport::FindVisibleProcessWindow(::GetCurrentProcessId() + 4, isProbe), nullptr);
    ::DestroyWindow(hwnd);
}

}  // namespace
