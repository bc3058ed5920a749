// getProcessInfo, killProcess, killProcessById, openProcess and waitProcess against
// real helper processes.

#include <atomic>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <windows.h>
// After windows.h:
#include <tlhelp32.h>

#include "hostutil_api.h"
#include "testsupport/handles.h"
#include "testsupport/import_patch.h"
#include "testsupport/paths.h"
#include "testsupport/process.h"
#include "testsupport/threads.h"
#include "testsupport/wait.h"
#include "wincore/text.h"
#include "wincore/unique_resource.h"

namespace {

using nlohmann::json;
using testsupport::ChildProcess;
using wincore::UniqueHandle;

constexpr wchar_t kSleeper[] = L"hostutil_sleeper.exe";
// The same program under a name that differs only in letter case, in a folder of its
// own (the file system does not tell the two names apart).
constexpr wchar_t kSleeperOtherCase[] = L"HostUtil_Sleeper.exe";
std::wstring OtherCasePath() { return testsupport::BinPath(L"case_variant\\") + kSleeperOtherCase; }

std::set<DWORD> Pids(const json& list) {
    std::set<DWORD> pids;
    for (const auto& e : list) pids.insert(e["th32ProcessID"].get<DWORD>());
    return pids;
}

bool Running(DWORD pid) {
    UniqueHandle p(::OpenProcess(SYNCHRONIZE, FALSE, pid));
    return p && ::WaitForSingleObject(p.get(), 0) == WAIT_TIMEOUT;
}

class ProcessTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ::CreateDirectoryW(testsupport::BinPath(L"case_variant").c_str(), nullptr);
        ::CopyFileW(testsupport::BinPath(kSleeper).c_str(), OtherCasePath().c_str(), FALSE);
    }
    std::unique_ptr<ChildProcess> Start(const std::wstring& program, const wchar_t* ms = L"60000") {
        auto child = std::make_unique<ChildProcess>(program, ms);
        EXPECT_TRUE(child->WaitForOutput("ready"));
        return child;
    }
    hostutil_test::Hostutil api;
};

TEST_F(ProcessTest, ListSkipsTheSnapshotsFirstEntryAndCarriesEveryField) {
    // Our own snapshot, for the first entry and our own record.
    UniqueHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    PROCESSENTRY32W first{};
    first.dwSize = sizeof first;
    ASSERT_TRUE(::Process32FirstW(snapshot.get(), &first));
    PROCESSENTRY32W self{};
    self.dwSize = sizeof self;
    while (::Process32NextW(snapshot.get(), &self) && self.th32ProcessID != ::GetCurrentProcessId()) {}
    ASSERT_EQ(self.th32ProcessID, ::GetCurrentProcessId());

    const json all = json::parse(api.getProcessInfo(L""));
    EXPECT_EQ(Pids(all).count(first.th32ProcessID), 0u) << "the first entry is never listed";
    const auto me = std::find_if(all.begin(), all.end(),
                                 [](const json& e) { return e["th32ProcessID"] == ::GetCurrentProcessId(); });
    ASSERT_NE(me, all.end());
    const json expected = {{"cntUsage", self.cntUsage},
                           {"dwFlags", self.dwFlags},
                           {"pcPriClassBase", self.pcPriClassBase},
                           {"szExeFile", wincore::WideToUtf8(self.szExeFile)},
                           {"th32DefaultHeapID", self.th32DefaultHeapID},
                           {"th32ModuleID", self.th32ModuleID},
                           {"th32ParentProcessID", self.th32ParentProcessID},
                           {"th32ProcessID", self.th32ProcessID}};
    EXPECT_EQ(*me, expected);
    EXPECT_EQ(me->dump(), expected.dump()) << "keys sorted, compact";
}

TEST_F(ProcessTest, FilterIsWholeAndCaseSensitive) {
    auto a = Start(kSleeper), b = Start(kSleeper), other = Start(OtherCasePath());
    const json list = json::parse(api.getProcessInfo(kSleeper));
    EXPECT_EQ(Pids(list), (std::set<DWORD>{a->pid(), b->pid()}));
    for (const auto& e : list) {
        EXPECT_EQ(e["szExeFile"], "hostutil_sleeper.exe");
        EXPECT_EQ(e["th32ParentProcessID"], ::GetCurrentProcessId());
    }
    EXPECT_EQ(Pids(json::parse(api.getProcessInfo(kSleeperOtherCase))), std::set<DWORD>{other->pid()});
    EXPECT_STREQ(api.getProcessInfo(L"HOSTUTIL_SLEEPER.EXE"), "[]");
    EXPECT_STREQ(api.getProcessInfo(L"hostutil_sleeper"), "[]");
}

TEST_F(ProcessTest, KillProcessEndsAndCountsExactNameMatchesOnly) {
    auto a = Start(kSleeper), b = Start(kSleeper), other = Start(OtherCasePath());
    EXPECT_EQ(api.killProcess(L"no_such_program.exe"), 0);
    EXPECT_EQ(api.killProcess(L""), 0);
    EXPECT_EQ(api.killProcess(kSleeper), 2);
    EXPECT_EQ(a->Wait(5000), 0) << "ended with exit code 0";
    EXPECT_EQ(b->Wait(5000), 0);
    EXPECT_TRUE(Running(other->pid())) << "a name differing in case is not matched";
    EXPECT_EQ(api.killProcess(kSleeper), 0);
}

TEST_F(ProcessTest, KillProcessByIdEndsOneProcess) {
    auto a = Start(kSleeper), b = Start(kSleeper);
    EXPECT_TRUE(api.killProcessById(a->pid()));
    EXPECT_EQ(a->Wait(5000), 0);
    EXPECT_TRUE(Running(b->pid()));
    EXPECT_FALSE(api.killProcessById(0xFFFFFFF0u));
}

TEST_F(ProcessTest, OpenProcessStartsAProgramAndReturnsItsId) {
    std::wstring path = testsupport::BinPath(kSleeper);
    std::wstring cmd = L"\"" + path + L"\" 60000";
    const int32_t pid = api.openProcess(path.c_str(), cmd.data(), testsupport::BinDir().c_str());
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(Running(static_cast<DWORD>(pid)));
    EXPECT_EQ(Pids(json::parse(api.getProcessInfo(kSleeper))), std::set<DWORD>{static_cast<DWORD>(pid)});
    EXPECT_TRUE(api.killProcessById(static_cast<DWORD>(pid)));

    // The command line alone names the program; null directory: the caller's.
    std::wstring cmd_only = L"\"" + path + L"\" 1";
    EXPECT_GT(api.openProcess(nullptr, cmd_only.data(), nullptr), 0);

    std::wstring missing = testsupport::BinPath(L"no_such_program.exe");
    std::wstring missing_cmd = L"\"" + missing + L"\"";
    EXPECT_EQ(api.openProcess(missing.c_str(), missing_cmd.data(), nullptr), -1);
    EXPECT_EQ(api.openProcess(path.c_str(), cmd.data(), L"C:\\no\\such\\directory"), -1);
}

// A client that ends the other copies of itself by name: the calling process is never
// one of those ended (it used to end itself in the middle of the walk), and is not counted.
TEST_F(ProcessTest, KillProcessNeverEndsTheCallingProcess) {
    auto a = Start(kSleeper), b = Start(kSleeper);
    ChildProcess killer(kSleeper, L"kill");
    EXPECT_EQ(killer.Wait(30000), 0);
    EXPECT_NE(killer.Output().find("killed 2"), std::string::npos)
        << "the caller ended itself before it could report: " << killer.Output();
    EXPECT_EQ(a->Wait(5000), 0);
    EXPECT_EQ(b->Wait(5000), 0);
}

// Windows' CreateProcessW writes into the command line it is given while it parses it;
// Wine's does not, so the library's call is watched: the watch reports a command line the
// callee could not write, and writes into it as Windows does when it can.
std::atomic<int> g_read_only_command_lines{0};
decltype(&::CreateProcessW) g_real_create_process = nullptr;

BOOL WINAPI WritingCreateProcess(LPCWSTR application, LPWSTR command_line, LPSECURITY_ATTRIBUTES process,
                                 LPSECURITY_ATTRIBUTES thread, BOOL inherit, DWORD flags, LPVOID environment,
                                 LPCWSTR directory, LPSTARTUPINFOW startup, LPPROCESS_INFORMATION info) {
    if (command_line) {
        MEMORY_BASIC_INFORMATION page{};
        const DWORD writable = PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
        if (::VirtualQuery(command_line, &page, sizeof page) && (page.Protect & writable)) {
            const wchar_t first = command_line[0];
            command_line[0] = L'\0';  // and back, as the system does around the program's name
            command_line[0] = first;
        } else {
            ++g_read_only_command_lines;
        }
    }
    return g_real_create_process(application, command_line, process, thread, inherit, flags, environment, directory,
                                 startup, info);
}

// A client may pass a command line it cannot write (a literal, read-only data): the
// library hands CreateProcessW a copy of its own.
TEST_F(ProcessTest, OpenProcessTakesACommandLineItMayNotWrite) {
    const std::wstring text = L"\"" + testsupport::BinPath(kSleeper) + L"\" 1";
    const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    void* page = ::VirtualAlloc(nullptr, bytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    ASSERT_NE(page, nullptr);
    std::memcpy(page, text.c_str(), bytes);
    DWORD old = 0;
    ASSERT_TRUE(::VirtualProtect(page, bytes, PAGE_READONLY, &old));

    testsupport::ImportPatch patch(api.lib.handle(), "kernel32.dll", "CreateProcessW",
                                   reinterpret_cast<const void*>(&WritingCreateProcess));
    ASSERT_TRUE(patch.ok());
    g_real_create_process = patch.original<decltype(&::CreateProcessW)>();
    g_read_only_command_lines = 0;
    const int32_t pid = api.openProcess(nullptr, static_cast<wchar_t*>(page), nullptr);
    EXPECT_GT(pid, 0);
    EXPECT_EQ(g_read_only_command_lines, 0) << "CreateProcessW was handed the client's read-only command line";
    EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(page)), text) << "the client's text is untouched";
    if (pid > 0) {
        UniqueHandle started(
            ::OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid)));
        ASSERT_TRUE(started);
        EXPECT_EQ(::WaitForSingleObject(started.get(), 20000), WAIT_OBJECT_0);
        DWORD code = 0;
        EXPECT_TRUE(::GetExitCodeProcess(started.get(), &code));
        EXPECT_EQ(code, 7u) << "the sleeper ran with the argument it was given";
    }
    ::VirtualFree(page, 0, MEM_RELEASE);
}

struct WaitResult {
    std::atomic<int> calls{0};
    std::atomic<int32_t> value{12345};
    std::atomic<DWORD> thread{0};
    UniqueHandle done{::CreateEventW(nullptr, TRUE, FALSE, nullptr)};
};
WaitResult* g_wait = nullptr;

void __cdecl OnProcessEnd(int32_t result) {
    g_wait->value = result;
    g_wait->thread = ::GetCurrentThreadId();
    ++g_wait->calls;
    ::SetEvent(g_wait->done.get());
}

TEST_F(ProcessTest, WaitProcessCallsBackZeroOnAnotherThreadWhenTheProcessEnds) {
    WaitResult result;
    g_wait = &result;
    auto child = Start(kSleeper, L"2000");
    const auto before = testsupport::OwnThreadIds();
    ASSERT_EQ(api.waitProcess(child->pid(), OnProcessEnd), 0);
    EXPECT_EQ(result.calls, 0) << "returns at once";
    const auto worker = testsupport::ThreadsStartedSince(before);
    ASSERT_EQ(::WaitForSingleObject(result.done.get(), 20000), WAIT_OBJECT_0);
    EXPECT_EQ(result.value, 0);
    EXPECT_NE(result.thread, ::GetCurrentThreadId());
    EXPECT_EQ(child->Wait(1000), 7) << "the process ended by itself";
    ASSERT_EQ(worker.size(), 1u) << "one worker per wait";
    EXPECT_TRUE(testsupport::WaitUntil([&] { return testsupport::AllEnded(worker); }))
        << "the worker ends after its callback";
    EXPECT_EQ(result.calls, 1);
}

TEST_F(ProcessTest, WaitProcessForAMissingIdFailsAndNeverCallsBack) {
    WaitResult result;
    g_wait = &result;
    const auto before = testsupport::OwnThreadIds();
    EXPECT_EQ(api.waitProcess(0xFFFFFFF0u, OnProcessEnd), -1);
    EXPECT_TRUE(testsupport::ThreadsStartedSince(before).empty()) << "no worker, so no callback can ever come";
    EXPECT_EQ(result.calls, 0);

    // A null callback: the wait still runs, and its worker ends quietly with the process.
    // The child outlives the count of the worker by far (a process snapshot takes a good
    // part of a second in the emulated 32-bit machine: a 100 ms child could end, and its
    // worker with it, before the worker was counted).
    auto child = Start(kSleeper, L"3000");
    const auto before_wait = testsupport::OwnThreadIds();
    EXPECT_EQ(api.waitProcess(child->pid(), nullptr), 0);
    const auto worker = testsupport::ThreadsStartedSince(before_wait);
    EXPECT_EQ(worker.size(), 1u);
    EXPECT_EQ(child->Wait(30000), 7);
    EXPECT_TRUE(testsupport::WaitUntil([&] { return testsupport::AllEnded(worker); }));
    EXPECT_EQ(result.calls, 0);
}

// The client may unload the library while a wait is pending: the worker keeps it loaded
// until it has called back and left the library's code.
TEST(ProcessWaitUnload, UnloadingWhileAWaitIsPendingIsSafe) {
    WaitResult result;
    g_wait = &result;
    ChildProcess child(kSleeper, L"60000");
    ASSERT_TRUE(child.WaitForOutput("ready"));
    {
        hostutil_test::Hostutil api;
        ASSERT_EQ(api.waitProcess(child.pid(), OnProcessEnd), 0);
    }  // FreeLibrary: the client's reference goes
    EXPECT_NE(::GetModuleHandleW(L"hostutil.dll"), nullptr) << "the pending wait holds the library";
    child.Kill();
    ASSERT_EQ(::WaitForSingleObject(result.done.get(), 20000), WAIT_OBJECT_0);
    EXPECT_EQ(result.value, 0);
    EXPECT_TRUE(testsupport::WaitUntil([] { return ::GetModuleHandleW(L"hostutil.dll") == nullptr; }))
        << "the worker gives its reference back when it ends";
}

TEST_F(ProcessTest, NoHandleIsLeftOpenByTheQueries) {
    auto child = Start(kSleeper);
    std::wstring missing = L"C:\\no_such_program.exe";
    auto round = [&] {
        (void)api.getProcessInfo(L"");
        (void)api.getWindowInfo(L"", L"", true, true);
        (void)api.killProcess(L"no_such_program.exe");
        (void)api.killProcessById(0xFFFFFFF0u);
        (void)api.GetMacAddress();
        (void)api.openProcess(missing.c_str(), nullptr, nullptr);
        std::wstring cmd = L"\"" + testsupport::BinPath(kSleeper) + L"\" 0";
        const int32_t pid = api.openProcess(nullptr, cmd.data(), nullptr);
        UniqueHandle started(::OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid)));
        ::WaitForSingleObject(started.get(), 5000);
    };
    round();  // first uses set up the system's own handles (network, windows)
    const long before = testsupport::OwnHandleCount();
    if (before <= 0) GTEST_SKIP() << "this system does not list a process's handles";
    for (int i = 0; i < 30; ++i) round();
    const long after = testsupport::OwnHandleCount();
    EXPECT_LE(after, before + 2) << before << " -> " << after << " handles after 30 rounds";
}

}  // namespace
