#include "driver.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "plan.h"
#include "testsupport/fault_sweep.h"
#include "testsupport/paths.h"
#include "testsupport/process.h"

namespace sweep {
namespace {

constexpr DWORD kCountDeadlineMs = 180000;
constexpr DWORD kRunDeadlineMs = 90000;  // the runner's own limit is 60 s a run
constexpr int kStartsWithoutProgress = 2;

std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

std::string Hex(DWORD code) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(code));
    return text;
}

std::string Ordinal(std::size_t n) {
    const char* suffix = (n % 100 >= 11 && n % 100 <= 13) ? "th"
                         : n % 10 == 1                    ? "st"
                         : n % 10 == 2                    ? "nd"
                         : n % 10 == 3                    ? "rd"
                                                          : "th";
    return std::to_string(n) + suffix;
}

// The calls of the plan a run is made for.
std::vector<std::size_t> Chosen(std::size_t calls, const Sample& sample) {
    std::vector<std::size_t> ks;
    for (std::size_t k = 1 + sample.offset % sample.stride; k <= calls; k += sample.stride) ks.push_back(k);
    // A scenario with fewer calls than the stride's offset still fails one.
    if (ks.empty() && calls > 0) ks.push_back(1 + sample.offset % calls);
    return ks;
}

// One runner process over a stretch of the chosen calls, started again after each crash.
class Runner {
public:
    Runner(const Scenario& scenario, std::wstring plan, std::size_t first, std::size_t last, std::size_t step)
        : m_scenario(scenario), m_plan(std::move(plan)), m_next(first), m_last(last), m_step(step) {}

    // Starts (again) when calls are left; false when it is done.
    bool Start(Report& report) {
        if (m_next > m_last) return false;
        if (m_starts_without_progress >= kStartsWithoutProgress) {
            report.failures.push_back("calls " + std::to_string(m_next) + " to " + std::to_string(m_last) +
                                      ": the runner ended before its first run, " +
                                      std::to_string(kStartsWithoutProgress) + " times: " + m_last_words);
            m_next = m_last + 1;
            return false;
        }
        ++m_starts_without_progress;
        const std::wstring args = L"--child " + Wide(m_scenario.name) + L" --fail \"" + m_plan + L"\" " +
                                  std::to_wstring(m_next) + L" " + std::to_wstring(m_last) + L" " +
                                  std::to_wstring(m_step);
        m_process = std::make_unique<testsupport::ChildProcess>(L"fault_sweep.exe", args);
        m_seen = 0;
        m_current = 0;
        return true;
    }

    // Reads what the runner said; true while it runs.
    bool Poll(const Plan& plan, Report& report) {
        if (!m_process) return false;
        const bool ended = ::WaitForSingleObject(m_process->handle(), 0) == WAIT_OBJECT_0;
        if (ended) m_process->Wait(0);
        const std::string output = m_process->Output();
        std::size_t at = m_seen;
        for (std::size_t end; (end = output.find('\n', at)) != std::string::npos; at = end + 1)
            Line(output.substr(at, end - at), plan, report);
        m_seen = at;
        if (!ended && m_current != 0 && ::GetTickCount64() - m_started > kRunDeadlineMs) {
            m_process->Kill();
            Failed(m_current, plan, report,
                   "hung: the run did not end within " + std::to_string(kRunDeadlineMs / 1000) + " s");
            m_next = m_current + m_step;
            m_current = 0;
            m_process.reset();
            return false;
        }
        if (!ended) return true;
        DWORD code = 0;
        ::GetExitCodeProcess(m_process->handle(), &code);
        if (m_current != 0) {
            Failed(m_current, plan, report,
                   "crashed: exit code " + Hex(code) + (m_crash.empty() ? "" : " (" + m_crash + ")"));
            m_next = m_current + m_step;
            m_starts_without_progress = 0;
        } else if (code != 0) {
            m_last_words = "exit code " + Hex(code) + (m_crash.empty() ? "" : " (" + m_crash + ")");
        }
        m_current = 0;
        m_crash.clear();
        m_process.reset();
        return false;
    }

private:
    void Failed(std::size_t k, const Plan& plan, Report& report, const std::string& what) {
        // A run whose only fault is a handle or two more than the normal run had is made
        // once more: under load the system's own handles of a thread (Wine's, the engine
        // stand-in's) are not always gone when they are counted.
        if (!m_second_try && OnlyAFewHandles(what)) {
            report.second_tries.push_back(k);
            return;
        }
        const auto& call = plan.calls[k - 1];
        const auto& model = testsupport::sweep::Model(call.function);
        report.failures.push_back("call " + std::to_string(k) + " " + testsupport::sweep::Describe(call) + " (" +
                                  model.failure + "): " + what);
        ++report.runs;
    }

    void Line(const std::string& line, const Plan& plan, Report& report) {
        std::istringstream in(line);
        std::string word;
        std::size_t k = 0;
        in >> word >> k;
        if (word == "start") {
            m_current = k;
            m_started = ::GetTickCount64();
        } else if (word == "crash") {
            m_crash = line.substr(line.find(':') + 2);
        } else if (word == "ran" && k >= 1 && k <= plan.calls.size()) {
            if (m_verbose)
                std::printf("  %s: call %zu %s: %s\n", m_scenario.name, k,
                            testsupport::sweep::Describe(plan.calls[k - 1]).c_str(), line.c_str());
            std::string verdict;
            in >> verdict;
            if (verdict == "failed") {
                const auto tab = line.find('\t');
                Failed(k, plan, report, tab == std::string::npos ? "failed" : line.substr(tab + 1));
            } else {
                ++report.runs;
                if (verdict == "not-reached") ++report.not_reached;
            }
            m_next = k + m_step;
            m_current = 0;
            m_starts_without_progress = 0;
        }
    }

    static bool OnlyAFewHandles(const std::string& what) {
        const std::string text = what.substr(0, what.find(" [failed at"));
        return text == "left behind: 1 handles more" || text == "left behind: 2 handles more";
    }

public:
    bool m_second_try = false;

private:
    const Scenario& m_scenario;
    std::wstring m_plan;
    std::size_t m_next, m_last, m_step;
    std::unique_ptr<testsupport::ChildProcess> m_process;
    std::size_t m_seen = 0;
    std::size_t m_current = 0;
    ULONGLONG m_started = 0;
    std::string m_crash;
    int m_starts_without_progress = 0;
    std::string m_last_words;
    const bool m_verbose = [] {
        wchar_t v[4] = {};
        return ::GetEnvironmentVariableW(L"TORVIA_SWEEP_VERBOSE", v, 4) == 1 && v[0] == L'1';
    }();
};

}  // namespace

std::string Report::Line() const {
    std::ostringstream s;
    s << scenario << ": " << calls << " calls that can fail (" << cannot_fail << " that cannot), " << injected
      << " injected failures";
    if (sample.stride > 1)
        s << " (every " << Ordinal(sample.stride) << " call from the " << Ordinal(1 + sample.offset % sample.stride)
          << ")";
    if (survived()) {
        s << ", all survived";
    } else {
        s << ", " << failures.size() << " not survived";
    }
    if (not_reached) s << "; " << not_reached << " calls not reached in their run";
    if (passed_second_try) s << "; " << passed_second_try << " runs passed on a second try";
    char took[32];
    std::snprintf(took, sizeof took, " (%.0f s)", seconds);
    s << took;
    return s.str();
}

Report SweepScenario(const Scenario& scenario, const Sample& sample, int jobs, const std::wstring& out_dir) {
    const auto started = std::chrono::steady_clock::now();
    Report report;
    report.scenario = scenario.name;
    report.sample = sample;
    const std::wstring plan_path = out_dir + L"\\" + Wide(scenario.name) + L".plan";
    ::DeleteFileW(plan_path.c_str());

    Plan plan;
    {
        testsupport::ChildProcess count(L"fault_sweep.exe",
                                        L"--child " + Wide(scenario.name) + L" --count \"" + plan_path + L"\"");
        const long code = count.Wait(kCountDeadlineMs);
        if (code != 0 || !ReadPlan(plan_path, plan)) {
            report.failures.push_back("the counting run failed (exit code " +
                                      (code == -1 ? std::string("none: it hung") : Hex(static_cast<DWORD>(code))) +
                                      "): " + count.Output());
            return report;
        }
    }
    report.calls = plan.calls.size();
    report.cannot_fail = plan.cannot_fail;
    for (const auto& p : plan.problems) report.failures.push_back("the normal run: " + p);
    report.notes = plan.notes;
    if (!report.failures.empty()) return report;

    const std::vector<std::size_t> ks = Chosen(plan.calls.size(), sample);
    std::vector<std::unique_ptr<Runner>> runners;
    if (!scenario.reload) {
        for (std::size_t k : ks) runners.push_back(std::make_unique<Runner>(scenario, plan_path, k, k, sample.stride));
    } else if (!ks.empty()) {
        // Stretches of the chosen calls, one a process.
        const std::size_t parts = std::min<std::size_t>(static_cast<std::size_t>(std::max(jobs, 1)), ks.size());
        for (std::size_t p = 0; p < parts; ++p) {
            const std::size_t from = ks.size() * p / parts, to = ks.size() * (p + 1) / parts;
            if (from < to)
                runners.push_back(std::make_unique<Runner>(scenario, plan_path, ks[from], ks[to - 1], sample.stride));
        }
    }

    std::size_t next = 0;
    std::vector<Runner*> running;
    while (next < runners.size() || !running.empty()) {
        while (running.size() < static_cast<std::size_t>(std::max(jobs, 1)) && next < runners.size()) {
            if (runners[next]->Start(report)) running.push_back(runners[next].get());
            ++next;
        }
        for (auto it = running.begin(); it != running.end();) {
            if ((*it)->Poll(plan, report)) {
                ++it;
            } else if ((*it)->Start(report)) {
                ++it;  // again, after the run that ended it
            } else {
                it = running.erase(it);
            }
        }
        ::Sleep(20);
    }
    // The runs made once more, each in a process of its own.
    const std::vector<std::size_t> again = std::move(report.second_tries);
    report.second_tries.clear();
    for (std::size_t k : again) {
        Runner runner(scenario, plan_path, k, k, sample.stride);
        runner.m_second_try = true;
        const std::size_t failed_before = report.failures.size();
        if (runner.Start(report))
            while (runner.Poll(plan, report)) ::Sleep(20);
        if (report.failures.size() == failed_before) ++report.passed_second_try;
    }
    report.injected = report.runs - report.not_reached;
    report.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return report;
}

bool WriteReport(const std::wstring& out_dir, const Report& report) {
    std::ofstream out(std::filesystem::path(out_dir + L"\\" + Wide(report.scenario) + L".result"),
                      std::ios::binary | std::ios::trunc);
    out << report.scenario << "\t" << report.calls << "\t" << report.cannot_fail << "\t" << report.runs << "\t"
        << report.injected << "\t" << report.not_reached << "\t" << report.seconds << "\t" << report.sample.stride
        << "\t" << report.sample.offset << "\t" << report.passed_second_try << "\n";
    for (const auto& f : report.failures) out << Escape(f) << "\n";
    return static_cast<bool>(out);
}

bool ReadReport(const std::wstring& out_dir, const std::string& scenario, Report& report) {
    std::ifstream in(std::filesystem::path(out_dir + L"\\" + Wide(scenario) + L".result"), std::ios::binary);
    std::string head;
    if (!std::getline(in, head)) return false;
    std::istringstream fields(head);
    std::getline(fields, report.scenario, '\t');
    fields >> report.calls >> report.cannot_fail >> report.runs >> report.injected >> report.not_reached >>
        report.seconds >> report.sample.stride >> report.sample.offset >> report.passed_second_try;
    for (std::string line; std::getline(in, line);) report.failures.push_back(Unescape(line));
    return report.scenario == scenario;
}

std::string TotalLine(const std::vector<Report>& reports) {
    std::size_t injected = 0, failed = 0;
    for (const auto& r : reports) {
        injected += r.injected;
        failed += r.survived() ? 0 : 1;
    }
    std::string line =
        std::to_string(reports.size()) + " scenarios, " + std::to_string(injected) + " injected failures";
    return line +
           (failed == 0 ? ", all survived" : ", " + std::to_string(failed) + " scenarios with failures not survived");
}

}  // namespace sweep
