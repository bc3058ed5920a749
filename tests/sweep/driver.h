#pragma once
// The sweep of one scenario: a counting run in a process of its own, then every failable
// call it recorded (or every stride-th of them) failed in its own run, in runner
// processes side by side. A run that crashes or hangs its process is recorded and the
// runner started again after it.

#include <cstddef>
#include <string>
#include <vector>

#include "scenario.h"

namespace sweep {

struct Sample {
    std::size_t stride = 1;  // every call when 1
    std::size_t offset = 0;  // calls k with (k - 1) % stride == offset
};

struct Report {
    std::string scenario;
    std::size_t calls = 0;                  // failable calls of the normal run
    std::size_t cannot_fail = 0;            // calls of functions that document no failure
    std::size_t runs = 0;                   // runs made (one per chosen call)
    std::size_t injected = 0;               // runs in which the chosen call came and failed
    std::size_t not_reached = 0;            // runs in which it never came
    std::vector<std::string> failures;      // what went wrong, one text per failed run
    std::vector<std::size_t> second_tries;  // calls to run once more (a handle or two more)
    std::size_t passed_second_try = 0;
    std::vector<std::string> notes;  // facts of the runs' processes (printed under the line)
    double seconds = 0;
    Sample sample;

    bool survived() const noexcept { return failures.empty() && runs > 0; }
    std::string Line() const;  // "camfeed: 57 calls, 57 injected failures, all survived (4 s)"
};

Report SweepScenario(const Scenario& scenario, const Sample& sample, int jobs, const std::wstring& out_dir);

// The result file of a scenario in `out_dir`, and its line back.
bool WriteReport(const std::wstring& out_dir, const Report& report);
bool ReadReport(const std::wstring& out_dir, const std::string& scenario, Report& report);

std::string TotalLine(const std::vector<Report>& reports);

}  // namespace sweep
