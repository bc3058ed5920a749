// The fault sweep: every failure a system call of our modules can give, one at a time,
// over each scenario's exports.
//
//   fault_sweep [--sample STRIDE:SEED] [--jobs N] [scenario...]
//       sweeps the named scenarios (all when none is named) and prints a line for each and
//       the total; --jobs sets how many runner processes a scenario that allows several
//       uses at once. --sample fails every STRIDE-th call only, starting from a call the SEED
//       (hexadecimal, a commit id; "build": the commit this program was built from) picks;
//       TORVIA_SWEEP_FULL=1 overrides it (every call).
//       TORVIA_SWEEP_JOBS stands for --jobs when it is not given.
//   fault_sweep --summary [scenario...]
//       the lines and the total from the result files the sweeps left, as CI shows them
//   fault_sweep --list
// The runner processes it starts are this program too (--child ...).
//
// Results and plans go to TORVIA_SWEEP_OUT (a Windows path), or <bin>\..\sweep.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <windows.h>

#include "driver.h"
#include "runner.h"
#include "scenario.h"
#include "testsupport/paths.h"

namespace {

std::string Narrow(const wchar_t* w) {
    std::string s;
    for (; *w; ++w) s.push_back(static_cast<char>(*w));
    return s;
}

std::wstring Environment(const wchar_t* name) {
    wchar_t value[1024];
    const DWORD n = ::GetEnvironmentVariableW(name, value, 1024);
    return n > 0 && n < 1024 ? std::wstring(value, n) : std::wstring();
}

std::wstring OutDir() {
    std::wstring dir = Environment(L"TORVIA_SWEEP_OUT");
    if (dir.empty()) dir = testsupport::BinDir() + L"\\..\\sweep";
    std::filesystem::create_directories(std::filesystem::path(dir));
    return dir;
}

const sweep::Scenario* Find(const std::string& name) {
    for (const auto& s : sweep::Scenarios())
        if (name == s.name) return &s;
    return nullptr;
}

// STRIDE:SEED, the seed's first eight hexadecimal digits picking the first call; the
// seed "build" is the commit this program was built from.
bool ParseSample(const std::string& text, sweep::Sample& sample) {
    const auto colon = text.find(':');
    if (colon == std::string::npos) return false;
    sample.stride = std::strtoul(text.substr(0, colon).c_str(), nullptr, 10);
    if (sample.stride == 0) return false;
    std::string seed = text.substr(colon + 1, 8);
    if (seed == "build") seed = std::string(TORVIA_SWEEP_BUILD_SEED).substr(0, 8);
    sample.offset = seed.empty() ? 0 : std::strtoul(seed.c_str(), nullptr, 16) % sample.stride;
    return true;
}

void Print(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

int Summary(const std::vector<const sweep::Scenario*>& scenarios) {
    const std::wstring dir = OutDir();
    std::vector<sweep::Report> reports;
    int status = 0;
    std::string text;
    for (const auto* s : scenarios) {
        sweep::Report r;
        if (!sweep::ReadReport(dir, s->name, r)) {
            text += std::string(s->name) + ": no result (the scenario did not run)\n";
            status = 1;
            continue;
        }
        text += r.Line() + "\n";
        for (const auto& f : r.failures) text += "  " + f + "\n";
        if (!r.survived()) status = 1;
        reports.push_back(r);
    }
    if (reports.size() == scenarios.size()) text += sweep::TotalLine(reports) + "\n";
    std::fputs(text.c_str(), stdout);
    std::ofstream(std::filesystem::path(dir + L"\\summary.txt"), std::ios::binary | std::ios::trunc) << text;
    return status;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.push_back(Narrow(argv[i]));

    if (args.size() >= 4 && args[0] == "--child") {
        const sweep::Scenario* s = Find(args[1]);
        if (!s) return 2;
        const std::wstring plan = argv[4];
        if (args[2] == "--count") return sweep::CountCalls(*s, plan);
        if (args[2] == "--fail" && args.size() == 7)
            return sweep::FailCalls(*s, plan, std::stoul(args[4]), std::stoul(args[5]), std::stoul(args[6]));
        return 2;
    }

    sweep::Sample sample;
    int jobs = 0;
    bool summary = false;
    std::vector<const sweep::Scenario*> chosen;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--list") {
            for (const auto& s : sweep::Scenarios()) Print(s.name);
            return 0;
        }
        if (args[i] == "--summary") {
            summary = true;
        } else if (args[i] == "--sample" && i + 1 < args.size()) {
            if (!ParseSample(args[++i], sample)) {
                Print("--sample takes STRIDE:SEED");
                return 2;
            }
        } else if (args[i] == "--jobs" && i + 1 < args.size()) {
            jobs = std::atoi(args[++i].c_str());
        } else if (const auto* s = Find(args[i])) {
            chosen.push_back(s);
        } else {
            Print("no scenario " + args[i] + " (--list names them)");
            return 2;
        }
    }
    if (chosen.empty())
        for (const auto& s : sweep::Scenarios()) chosen.push_back(&s);
    if (summary) return Summary(chosen);
    if (Environment(L"TORVIA_SWEEP_FULL") == L"1") sample = {};
    if (jobs == 0) jobs = std::atoi(Narrow(Environment(L"TORVIA_SWEEP_JOBS").c_str()).c_str());

    const std::wstring dir = OutDir();
    std::vector<sweep::Report> reports;
    int status = 0;
    for (const auto* s : chosen) {
        ::DeleteFileW((dir + L"\\" + std::wstring(s->name, s->name + std::strlen(s->name)) + L".result").c_str());
        // A scenario that holds fixed names runs one process at a time whatever --jobs says.
        sweep::Report r = sweep::SweepScenario(*s, sample, jobs > 0 && s->jobs > 1 ? jobs : s->jobs, dir);
        sweep::WriteReport(dir, r);
        Print(r.Line());
        for (const auto& n : r.notes) Print("  (" + n + ")");
        for (const auto& f : r.failures) Print("  " + f);
        if (!r.survived()) status = 1;
        reports.push_back(std::move(r));
    }
    if (reports.size() > 1) Print(sweep::TotalLine(reports));
    return status;
}
