#include "exit_code.h"

#include <atomic>

namespace update {

namespace {
std::atomic<unsigned> g_outcome{static_cast<unsigned>(ExitCode::Closed)};
}  // namespace

void RecordFailure(ExitCode code) { g_outcome.store(static_cast<unsigned>(code)); }

ExitCode OutcomeOnClose() { return static_cast<ExitCode>(g_outcome.load()); }

}  // namespace update
