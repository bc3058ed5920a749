#pragma once
// The baselines of the query benchmark: getWindowInfo("", "", false, false) and
// getProcessInfo("") done the plain way, a walk (EnumWindows, a Toolhelp snapshot) that
// reads the same fields and writes them with nlohmann-json in the same order into the same
// text.

#include <string>

namespace hostutil_bench {

std::string BareWindowList();
std::string BareProcessList();

}  // namespace hostutil_bench
