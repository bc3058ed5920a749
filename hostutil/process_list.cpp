// The process list, from a process snapshot.

#include "process_list.h"

#include <cstdint>
#include <string_view>
#include <vector>

#include "process_snapshot.h"
#include "query_json.h"
#include "window_rules.h"
#include "listed_text.h"

namespace hostutil {

std::optional<std::string> ListProcesses(const wchar_t* exe_filter) {
    const std::wstring_view filter = View(exe_filter);
    std::vector<ProcessRecord> processes;
    const bool walked = WalkProcessesAfterFirst([&](const PROCESSENTRY32W& e) {
        if (!PassesFilter(filter, std::wstring_view(e.szExeFile))) return;
        processes.push_back({e.cntUsage, e.dwFlags, static_cast<std::int32_t>(e.pcPriClassBase),
                             ListedText(e.szExeFile), static_cast<std::uint64_t>(e.th32DefaultHeapID), e.th32ModuleID,
                             e.th32ParentProcessID, e.th32ProcessID});
    });
    if (!walked) return std::nullopt;
    return ProcessListJson(processes);
}

}  // namespace hostutil
