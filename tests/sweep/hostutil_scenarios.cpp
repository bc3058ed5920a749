// hostutil's queries, its process control and its pipe probe, as a client calls them.
// Each text it returns must still be what its export promises (a JSON array of whole
// entries, twelve digits or the empty text), and each process the client asked it to
// start, end or await is started, ended or awaited, or reported as not.

#include <atomic>
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "hostutil.h"
#include "scenario.h"
#include "testsupport/paths.h"
#include "testsupport/process.h"
#include "wincore/unique_resource.h"

namespace {

using wincore::UniqueHandle;

std::string Utf8(const std::wstring& text) {
    std::string out;
    for (wchar_t c : text) out.push_back(static_cast<char>(c));  // ASCII names only here
    return out;
}

// ---- queries ----------------------------------------------------------------------------

// The window list filtered to one window of ours, as "1 window: <class> <exe>".
std::string WindowsSeen(sweep::Run& run, const char* json, const std::string& title) {
    const auto list = nlohmann::json::parse(json ? json : "", nullptr, false);
    if (!list.is_array()) {
        run.Problem(std::string("getWindowInfo gave no JSON array: ") + (json ? json : "(null)"));
        return "not a list";
    }
    std::string seen = std::to_string(list.size()) + " windows";
    for (const auto& w : list) {
        if (!w.is_object() || w.size() != 4 || !w.contains("class") || !w.contains("szExeFile") ||
            !w.contains("th32ProcessID") || !w.contains("title")) {
            run.Problem("getWindowInfo gave a broken entry: " + w.dump());
            continue;
        }
        if (w["title"] != title) run.Problem("getWindowInfo gave a window its filter excludes: " + w.dump());
        seen += ": " + w["class"].get<std::string>() + " of " + w["szExeFile"].get<std::string>();
    }
    return seen;
}

void Queries(sweep::Run& run) {
    const auto getWindowInfo = run.Export<PFN_getWindowInfo>("getWindowInfo");
    const auto getProcessInfo = run.Export<PFN_getProcessInfo>("getProcessInfo");
    const auto GetMacAddress = run.Export<PFN_GetMacAddress>("GetMacAddress");

    // A visible window of this process, off the screen.
    const std::wstring title = testsupport::UniqueName(L"fault sweep window");
    const wincore::UniqueHwnd window(::CreateWindowExW(WS_EX_NOACTIVATE, L"STATIC", title.c_str(),
                                                       WS_POPUP | WS_VISIBLE, -32000, -32000, 40, 20, nullptr, nullptr,
                                                       nullptr, nullptr));
    if (!window) throw std::runtime_error("no window of our own to list");
    const std::string seen = WindowsSeen(run, getWindowInfo(title.c_str(), L"", 0, 0), Utf8(title));
    // A window whose class, or whose program, could not be read lists them empty.
    run.Result("getWindowInfo", seen,
               {"0 windows", "1 windows: Static of ", "1 windows:  of fault_sweep.exe", "1 windows:  of "});

    // Our own program, by its executable name (no other process has it).
    const char* processes = getProcessInfo(L"fault_sweep.exe");
    const auto list = nlohmann::json::parse(processes ? processes : "", nullptr, false);
    if (!list.is_array())
        run.Problem(std::string("getProcessInfo gave no JSON array: ") + (processes ? processes : ""));
    bool listed = false;
    for (const auto& p : list)
        listed = listed || (p.is_object() && p.value("th32ProcessID", 0u) == ::GetCurrentProcessId() &&
                            p.value("szExeFile", std::string()) == "fault_sweep.exe");
    run.Result("getProcessInfo", listed ? std::string("this process listed") : "not listed", {"not listed"});

    const wchar_t* mac = GetMacAddress();
    run.Result("GetMacAddress", mac ? Utf8(mac) : "(null)", {""});
}

// ---- process control --------------------------------------------------------------------

// A copy of the tests' sleeper under a name of this process's own: the names it ends by
// are no other process's.
std::wstring& SleeperPath() {
    static std::wstring path;
    return path;
}

void CopySleeper() {
    SleeperPath() = testsupport::BinPath(L"sweep_sleeper_" + std::to_wstring(::GetCurrentProcessId()) + L".exe");
    std::filesystem::copy_file(testsupport::BinPath(L"hostutil_sleeper.exe"), SleeperPath(),
                               std::filesystem::copy_options::overwrite_existing);
}

void RemoveSleeper() {
    std::error_code ignored;
    std::filesystem::remove(SleeperPath(), ignored);
}

std::wstring SleeperName() { return std::filesystem::path(SleeperPath()).filename().wstring(); }

UniqueHandle StartSleeper() {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    std::wstring line = L"\"" + SleeperPath() + L"\" 60000";
    if (!::CreateProcessW(SleeperPath().c_str(), line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                          nullptr, &startup, &info))
        throw std::runtime_error("the sleeper did not start");
    ::CloseHandle(info.hThread);
    return UniqueHandle(info.hProcess);
}

// Ends what a failed call left running: the run leaves no process of ours behind.
void EndIfRunning(sweep::Run& run, HANDLE process, const char* what) {
    if (::WaitForSingleObject(process, 3000) == WAIT_TIMEOUT) {
        if (run.normal()) run.Problem(std::string(what) + ": the process still runs");
        ::TerminateProcess(process, 9);
    }
    ::WaitForSingleObject(process, 10000);
}

std::atomic<int32_t> g_wait_result{0};
std::atomic<int> g_wait_calls{0};
void __cdecl OnProcessEnd(int32_t result) {
    g_wait_result = result;
    ++g_wait_calls;
}

void Processes(sweep::Run& run) {
    const auto killProcess = run.Export<PFN_killProcess>("killProcess");
    const auto killProcessById = run.Export<PFN_killProcessById>("killProcessById");
    const auto openProcess = run.Export<PFN_openProcess>("openProcess");
    const auto waitProcess = run.Export<PFN_waitProcess>("waitProcess");

    // Ended by name.
    {
        const UniqueHandle sleeper = StartSleeper();
        run.Result("killProcess", killProcess(SleeperName().c_str()), {0, -1});
        // The count is of matches, ended or not: one that was ended is gone within moments.
        ::WaitForSingleObject(sleeper.get(), 3000);
        EndIfRunning(run, sleeper.get(), "killProcess");
    }
    run.Result("killProcess of no process", killProcess(L"no-such-program.exe"), {-1});

    // Started, awaited, ended by id.
    std::wstring line = L"\"" + SleeperPath() + L"\" 60000";
    const int32_t pid = openProcess(SleeperPath().c_str(), line.data(), nullptr);
    run.Result("openProcess", pid > 0 ? std::string("started") : std::to_string(pid), {"-1"});
    if (pid > 0) {
        const UniqueHandle started(::OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, static_cast<DWORD>(pid)));
        g_wait_calls = 0;
        const int32_t waiting = waitProcess(static_cast<uint32_t>(pid), &OnProcessEnd);
        run.Result("waitProcess", waiting, {-1});
        run.Result("killProcessById", killProcessById(static_cast<uint32_t>(pid)), {false});
        if (started) EndIfRunning(run, started.get(), "killProcessById");
        if (waiting == 0) {
            if (!sweep::WaitFor([] { return g_wait_calls.load() > 0; }, 10000))
                run.Problem("waitProcess's callback never came");
            // 0 when the process ended; WAIT_FAILED when the wait itself failed.
            run.Result("the process's end", g_wait_result.load(), {-1});
        }
        if (g_wait_calls.load() > 1) run.Problem("waitProcess's callback came more than once");
    }
    run.Result("killProcessById of no process", killProcessById(0xFFFFFFF0u), {false});
}

// ---- the pipe probe ---------------------------------------------------------------------

void Pipe(sweep::Run& run) {
    const auto pipclient = run.Export<PFN_pipclient>("pipclient");
    testsupport::ChildProcess server(L"hostutil_pipe_server.exe", L"");
    if (!server.WaitForOutput("listening"))
        throw std::runtime_error("the pipe server did not start: " + server.Output());
    const int32_t result = pipclient();
    run.Result("pipclient", result, {-1});
    // The server reads until the client closes; a client that never connected never
    // comes, and the server is ended.
    if (server.Wait(result == 0 ? 10000 : 1000) == -1) server.Kill();
    const std::string output = server.Output();
    const bool whole = output.find("received 130 ") != std::string::npos;
    const bool nothing =
        output.find("received ") == std::string::npos || output.find("received 0 ") != std::string::npos;
    if (result == 0 && !whole) run.Problem("pipclient reported the request written, the server got: " + output);
    if (result != 0 && !nothing && !whole) run.Problem("a part of the request reached the server: " + output);
}

const sweep::Registered queries{
    {"hostutil.queries", L"hostutil.dll", /*reload=*/true, /*jobs=*/4, nullptr, &Queries, nullptr}};
const sweep::Registered processes{
    {"hostutil.processes", L"hostutil.dll", /*reload=*/true, /*jobs=*/4, &CopySleeper, &Processes, &RemoveSleeper}};
const sweep::Registered pipe{{"hostutil.pipe", L"hostutil.dll", /*reload=*/true, /*jobs=*/1, nullptr, &Pipe, nullptr}};

}  // namespace
