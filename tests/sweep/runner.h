#pragma once
// The process that runs a scenario: the counting run (which writes the plan), or the runs
// that fail one call each, a result line for each on standard output:
//   start <k>
//   ran <k> ok | ran <k> not-reached | ran <k> failed<TAB><what went wrong> | ...
// A run that crashes the process or never ends is the driver's to report.

#include <string>

#include "scenario.h"

namespace sweep {

// Counts: runs the scenario normally (after a warm-up run when it is reloaded) and writes
// what it saw to `plan_path`. Exit code 0 when the plan was written.
int CountCalls(const Scenario& scenario, const std::wstring& plan_path);

// Fails call k for k = first, first + step, ... up to last, one run each.
int FailCalls(const Scenario& scenario, const std::wstring& plan_path, std::size_t first, std::size_t last,
              std::size_t step);

}  // namespace sweep
