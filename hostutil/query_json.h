#pragma once
// The JSON texts of the window and process lists, built from plain records. No Windows
// here: the native build tests the exact bytes.
//
// The texts are nlohmann-json's compact dump with its default settings: keys in
// ascending byte order (the object type keeps them sorted), non-ASCII as raw UTF-8,
// control characters escaped, no whitespace. The client parses these texts, so the
// bytes stay exactly as that dump writes them.

#include <cstdint>
#include <string>
#include <vector>

namespace hostutil {

// One visible top-level window. Texts are UTF-8.
struct WindowRecord {
    std::string class_name;
    std::string exe_file;  // file-name part of the owner's image path, "" when unknown
    std::uint32_t process_id = 0;
    std::string title;
};

// One Toolhelp process entry, field by field. szExeFile is UTF-8 here.
struct ProcessRecord {
    std::uint32_t cnt_usage = 0;
    std::uint32_t flags = 0;
    std::int32_t pri_class_base = 0;
    std::string exe_file;
    std::uint64_t default_heap_id = 0;  // ULONG_PTR on the system
    std::uint32_t module_id = 0;
    std::uint32_t parent_process_id = 0;
    std::uint32_t process_id = 0;
};

std::string WindowListJson(const std::vector<WindowRecord>& windows);
std::string ProcessListJson(const std::vector<ProcessRecord>& processes);

}  // namespace hostutil
