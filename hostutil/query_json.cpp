/*
 * Turns plain window and process records into JSON text, one object per record in input order.
 * Both functions fill an array value and dump it in one go, so they share no state and can be
 * called in any order.
 */
#include "query_json.h"

#include <nlohmann/json.hpp>

namespace hostutil {

std::string WindowListJson(const std::vector<WindowRecord>& windows) {
    // Made an array up front: a default json value is null, so an empty list would dump as "null"
    // instead of "[]".
    nlohmann::json list = nlohmann::json::array();
    for (const auto& w : windows) {
        nlohmann::json entry;
        entry["title"] = w.title;
        entry["class"] = w.class_name;
        entry["th32ProcessID"] = w.process_id;
        entry["szExeFile"] = w.exe_file;
        list.push_back(std::move(entry));
    }
    return list.dump();
}

std::string ProcessListJson(const std::vector<ProcessRecord>& processes) {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& p : processes) {
        nlohmann::json entry;
        entry["th32ProcessID"] = p.process_id;
        entry["szExeFile"] = p.exe_file;
        entry["cntUsage"] = p.cnt_usage;
        entry["dwFlags"] = p.flags;
        entry["pcPriClassBase"] = p.pri_class_base;
        entry["th32DefaultHeapID"] = p.default_heap_id;
        entry["th32ModuleID"] = p.module_id;
        entry["th32ParentProcessID"] = p.parent_process_id;
        list.push_back(std::move(entry));
    }
    return list.dump();
}

}  // namespace hostutil
