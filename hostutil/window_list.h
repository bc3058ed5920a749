#pragma once
// The visible top-level windows as the client receives them (getWindowInfo).

#include <string>

namespace hostutil {

// The UTF-8 JSON array of visible top-level windows passing the filters and flags.
std::string ListWindows(const wchar_t* title_filter, const wchar_t* class_filter, bool tool_windows,
                        bool child_windows);

}  // namespace hostutil
