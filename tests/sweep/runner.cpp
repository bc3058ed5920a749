#include "runner.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <set>

#include "plan.h"
#include "testsupport/census.h"
#include "testsupport/fault_sweep.h"
#include "testsupport/paths.h"
#include "testsupport/wait.h"

namespace sweep {
namespace {

namespace fs = testsupport::sweep;

constexpr DWORD kScenarioDeadlineMs = 60000;  // a run that takes longer has hung
constexpr DWORD kSettleMs = 10000;            // for threads that end and handles they close (under load)

std::atomic<std::size_t> g_current{0};  // the call the run in progress fails (0: none)

// The lines the driver reads go through a handle of their own (the module's printf goes
// to the C run-time's stdout, which is sent nowhere), each whole, control characters
// shown as \xNN.
HANDLE g_protocol = INVALID_HANDLE_VALUE;

void Say(const std::string& line) {
    std::string text;
    for (unsigned char c : line) {
        if (c < 0x20 && c != '\t') {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            text += hex;
        } else {
            text += static_cast<char>(c);
        }
    }
    text += "\n";
    DWORD written = 0;
    ::WriteFile(g_protocol, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

void OpenProtocol() {
    ::DuplicateHandle(::GetCurrentProcess(), ::GetStdHandle(STD_OUTPUT_HANDLE), ::GetCurrentProcess(), &g_protocol, 0,
                      FALSE, DUPLICATE_SAME_ACCESS);
    std::fflush(stdout);
    (void)std::freopen("NUL", "w", stdout);
}

// A crash ends the process with its exception code (the driver sees it); this says where,
// and which call had failed.
LONG WINAPI OnCrash(EXCEPTION_POINTERS* e) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(e->ExceptionRecord->ExceptionCode));
    Say("crash " + std::to_string(g_current.load()) + ": exception " + code + " at " +
        fs::WhereIs(e->ExceptionRecord->ExceptionAddress) + " [failed at " + fs::InjectedAt() + "]");
    return EXCEPTION_CONTINUE_SEARCH;
}

// std::terminate and abort() end the process through SIGABRT (exit code 3).
void OnAbort(int) {
    Say("crash " + std::to_string(g_current.load()) + ": abort() [failed at " + fs::InjectedAt() + "]");
    std::_Exit(3);
}

void CatchCrashes() {
    ::SetUnhandledExceptionFilter(&OnCrash);
    std::signal(SIGABRT, &OnAbort);
}

struct Outcome {
    std::vector<std::string> problems;
    bool injected = false;
    testsupport::Excess excess;
    std::size_t blocks = 0;
    std::size_t objects = 0;
    std::vector<fs::Call> calls;
    fs::Uncounted uncounted;
};

// The system DLLs the module imports stay loaded from its first load on, as in a client's
// process that goes on using them: their own first-use state (a codec list GDI+ reads
// once, say) is then made once, in the warm-up, and not again in every run.
void KeepImportedDllsLoaded(HMODULE module) {
    static std::set<std::string> kept;
    for (const auto& import : testsupport::ListImports(module)) {
        if (!kept.insert(import.dll).second) continue;
        ::LoadLibraryA(import.dll.c_str());
    }
}

struct ScenarioJob {
    const Scenario* scenario;
    Run* run;
};

DWORD WINAPI ScenarioThread(void* p) {
    auto* job = static_cast<ScenarioJob*>(p);
    try {
        job->scenario->run(*job->run);
    } catch (const std::exception& e) {
        job->run->Problem(std::string("the scenario stopped: ") + e.what());
    } catch (...) {
        job->run->Problem("an exception crossed an export");
    }
    return 0;
}

// Runs the scenario's calls on a thread of their own (as a client's thread would make
// them); false when they did not end in time.
bool RunScenarioThread(const Scenario& scenario, Run& run) {
    ScenarioJob job{&scenario, &run};
    HANDLE thread = ::CreateThread(nullptr, 0, &ScenarioThread, &job, 0, nullptr);
    if (!thread) {
        run.Problem("no thread for the scenario");
        return true;
    }
    const bool ended = ::WaitForSingleObject(thread, kScenarioDeadlineMs) == WAIT_OBJECT_0;
    ::CloseHandle(thread);
    return ended;
}

// One run: the module loaded (or, when it is not reloaded, already loaded and kept), its
// imports watched, the scenario run, the module let go, and what is left counted.
// `census` is what the process held before the run (taken now when empty), and is what it
// holds after it on return: the next run starts from there.
Outcome RunOnce(const Scenario& scenario, std::map<std::string, std::string>& results, const fs::Call* fail,
                bool record, const testsupport::Excess& allowance, std::size_t allowed_blocks,
                std::size_t allowed_objects, std::optional<testsupport::Census>& census) {
    Outcome out;
    if (!census) census = testsupport::TakeCensus();
    const testsupport::Census before = *census;
    fs::Reset(record);
    if (fail) fs::Arm(*fail);

    HMODULE module = ::LoadLibraryW(testsupport::BinPath(scenario.module).c_str());
    CatchCrashes();  // the module's run-time may have set its own
    if (!module) {
        out.problems.push_back("the module did not load: error " + std::to_string(::GetLastError()));
        return out;
    }
    KeepImportedDllsLoaded(module);
    auto watch = std::make_unique<fs::Watch>(module);
    for (const auto& p : watch->Problems()) out.problems.push_back("watch: " + p);

    Run run(module, fail == nullptr, &results);
    if (!RunScenarioThread(scenario, run)) {
        Say("ran " + std::to_string(g_current.load()) + " failed\thung: the scenario did not end within " +
            std::to_string(kScenarioDeadlineMs / 1000) + " s [failed at " + fs::InjectedAt() + "]");
        ::ExitProcess(4);  // its thread is stuck somewhere: this process cannot go on
    }
    out.problems.insert(out.problems.end(), run.problems().begin(), run.problems().end());

    if (scenario.reload) {
        ::FreeLibrary(module);
        // Gone, or held by a thread of its own: then the slots are put back while we hold it.
        HMODULE still = nullptr;
        if (::GetModuleHandleExW(0, testsupport::BinPath(scenario.module).c_str(), &still)) {
            watch.reset();
            ::FreeLibrary(still);
        } else {
            watch->Unloaded();
            watch.reset();
        }
    } else {
        (void)watch.release();  // the module stays for the process, watched: so do its threads
    }

    out.injected = fs::Injected();  // a call made while the module unloaded counts too
    std::vector<std::string> left;
    if (allowance.any_module) {
        // Not judged (a warm-up, or the normal run that sets the allowance): what it holds
        // once nothing changes any more, things its threads make late included.
        std::string last;
        int steady = 0;
        testsupport::WaitUntil(
            [&] {
                census = testsupport::TakeCensus();
                const std::string now = testsupport::ToText(testsupport::Beyond(before, *census)) + " " +
                                        std::to_string(fs::LiveAllocations().blocks);
                steady = now == last ? steady + 1 : 0;
                last = now;
                return steady >= 3;
            },
            kSettleMs, 50);
    }
    testsupport::WaitUntil(
        [&] {
            census = testsupport::TakeCensus();
            out.excess = testsupport::Beyond(before, *census);
            out.blocks = fs::LiveAllocations().blocks;
            const fs::LiveObjects objects = fs::LiveObjectsOfModule();
            out.objects = objects.total;
            // The run-time's own locks keep their handles: not the module's.
            out.excess.handles -= std::min<long>(out.excess.handles, static_cast<long>(objects.runtime_handles));
            left = testsupport::Exceeding(out.excess, allowance);
            return left.empty() && out.blocks <= allowed_blocks && out.objects <= allowed_objects;
        },
        kSettleMs, 10);
    for (const auto& l : left) out.problems.push_back("left behind: " + l);
    if (out.blocks > allowed_blocks) {
        const fs::LiveBlocks live = fs::LiveAllocations();
        std::string from;
        for (const auto& [where, n] : live.callers)
            from += (from.empty() ? "" : ", ") + std::to_string(n) + " from " + where;
        out.problems.push_back("left behind: " + std::to_string(out.blocks - allowed_blocks) +
                               " heap blocks of the module (" + std::to_string(live.bytes) + " bytes; " + from + ")");
    }
    if (out.objects > allowed_objects)
        for (const auto& [what, n] : fs::LiveObjectsOfModule().by_kind_and_caller)
            out.problems.push_back("left behind: " + std::to_string(n) + " " + what);
    out.calls = fs::RecordedCalls();
    out.uncounted = fs::UncountedCalls();
    for (const auto& [name, n] : out.uncounted.unknown)
        out.problems.push_back("no model for " + name + " (" + std::to_string(n) + " calls)");
    return out;
}

std::string Joined(const std::vector<std::string>& problems) {
    std::string text;
    for (const auto& p : problems) text += (text.empty() ? "" : " | ") + p;
    return text;
}

// No limit: for runs whose left-overs are not judged (a warm-up, a normal run that sets
// the allowance), so they are not waited for either.
testsupport::Excess Anything() {
    testsupport::Excess e;
    e.handles = e.gdi_objects = e.windows = e.threads = e.mapped_views = 1 << 30;
    e.any_module = true;
    return e;
}

// The first runs of a process also make what the system keeps for the process (a desktop
// connection, a font cache, the regions Wine caches for window painting, a DLL a system
// DLL loads once): not ours, and not judged. Runs until one leaves nothing (three at most).
// What loading and unloading the module alone leaves in this process: the state its
// run-time makes at load and keeps (32-bit Wine keeps two handles a load), the same for
// every run whatever its calls did, so allowed in each. Measured until two loads in a row
// left the same (four at most; then the larger of the last two).
testsupport::Excess LoadCost(const Scenario& scenario) {
    constexpr int kMostLoads = 4;
    testsupport::Excess last;
    for (int i = 0; i < kMostLoads; ++i) {
        const testsupport::Census before = testsupport::TakeCensus();
        if (HMODULE module = ::LoadLibraryW(testsupport::BinPath(scenario.module).c_str())) ::FreeLibrary(module);
        testsupport::Census after;
        std::string seen;
        int steady = 0;
        testsupport::WaitUntil(
            [&] {
                after = testsupport::TakeCensus();
                const std::string now = testsupport::ToText(testsupport::Beyond(before, after));
                steady = now == seen ? steady + 1 : 0;
                seen = now;
                return steady >= 3;
            },
            kSettleMs, 50);
        const testsupport::Excess cost = testsupport::Beyond(before, after);
        if (i > 0 && testsupport::ToText(cost) == testsupport::ToText(last)) return cost;
        if (i == kMostLoads - 1) return testsupport::Exceeding(cost, last).empty() ? last : cost;
        last = cost;
    }
    return last;
}

void WarmUp(const Scenario& scenario, const std::map<std::string, std::string>& results,
            std::optional<testsupport::Census>& census) {
    constexpr int kMostWarmUps = 3;
    for (int i = 0; i < kMostWarmUps; ++i) {
        std::map<std::string, std::string> scratch = results;
        const Outcome out = RunOnce(scenario, scratch, nullptr, false, Anything(), SIZE_MAX, SIZE_MAX, census);
        if (testsupport::Exceeding(out.excess).empty() && out.blocks == 0 && out.objects == 0) break;
        census.reset();
    }
}

}  // namespace

int CountCalls(const Scenario& scenario, const std::wstring& plan_path) {
    OpenProtocol();
    CatchCrashes();
    if (scenario.prepare) scenario.prepare();
    Plan plan;
    plan.scenario = scenario.name;
    std::optional<testsupport::Census> census;
    testsupport::Excess load_cost;
    if (scenario.reload) {
        WarmUp(scenario, {}, census);
        load_cost = LoadCost(scenario);
        census.reset();
    }
    // A module unloaded after each run must leave nothing. One that stays loaded keeps
    // what it made for the process: the normal run says how much, the others may keep no
    // more.
    const bool strict = scenario.reload;
    const Outcome normal = RunOnce(scenario, plan.results, nullptr, true, strict ? load_cost : Anything(),
                                   strict ? 0 : SIZE_MAX, strict ? 0 : SIZE_MAX, census);
    plan.calls = normal.calls;
    plan.problems = normal.problems;
    plan.cannot_fail = normal.uncounted.cannot_fail;
    if (!strict) {
        plan.allowance = normal.excess;
        for (const auto& [name, more] : normal.excess.modules) plan.allowance.modules[name] = more;
        plan.allowed_blocks = normal.blocks;
        plan.allowed_objects = normal.objects;
    }
    if (strict) plan.allowance = load_cost;
    if (!testsupport::Exceeding(load_cost).empty())
        plan.notes.push_back("loading and unloading the module alone leaves " + testsupport::ToText(load_cost) +
                             " in this process; allowed in every run");
    if (scenario.finish) scenario.finish();
    return WritePlan(plan_path, plan) ? 0 : 1;
}

int FailCalls(const Scenario& scenario, const std::wstring& plan_path, std::size_t first, std::size_t last,
              std::size_t step) {
    OpenProtocol();
    CatchCrashes();
    Plan plan;
    if (!ReadPlan(plan_path, plan)) {
        Say("no plan in the counting run's file");
        return 2;
    }
    if (scenario.prepare) scenario.prepare();
    std::optional<testsupport::Census> census;
    testsupport::Excess allowance = plan.allowance;
    if (scenario.reload) {
        WarmUp(scenario, plan.results, census);
        // The counting process's measure, or this one's when it is larger.
        const testsupport::Excess here = LoadCost(scenario);
        if (!testsupport::Exceeding(here, allowance).empty()) allowance = here;
        census.reset();
    }
    for (std::size_t k = first; k <= last && k <= plan.calls.size(); k += step) {
        g_current = k;
        Say("start " + std::to_string(k));
        std::map<std::string, std::string> results = plan.results;
        const Outcome out = RunOnce(scenario, results, &plan.calls[k - 1], false, plan.allowance, plan.allowed_blocks,
                                    plan.allowed_objects, census);
        if (!out.problems.empty()) {
            Say("ran " + std::to_string(k) + " failed\t" + Joined(out.problems) + " [failed at " + fs::InjectedAt() +
                "]");
        } else {
            Say("ran " + std::to_string(k) + (out.injected ? " ok" : " not-reached"));
        }
        if (!scenario.reload) break;  // one run per process
    }
    g_current = 0;
    if (scenario.finish) scenario.finish();
    return 0;
}

}  // namespace sweep
