#include "query_json.h"

#include <nlohmann/json.hpp>

namespace hostutil {
namespace {

// Empties a value's containers from the innermost out, allocating nothing. A container
// destroyed whole first moves its elements into a list it allocates (nlohmann-json keeps
// deep trees off the stack so): when that allocation fails inside the destructor, the
// process ends. An empty container needs no list.
void Dismantle(nlohmann::json& value) noexcept {
    if (value.is_array()) {
        for (auto& element : value) Dismantle(element);
        value.get_ref<nlohmann::json::array_t&>().clear();
    } else if (value.is_object()) {
        for (auto& member : value.items()) Dismantle(member.value());
        value.get_ref<nlohmann::json::object_t&>().clear();
    }
}

// A value that is dismantled when it goes, however its building ended.
class Built {
public:
    explicit Built(nlohmann::json value) noexcept : m_value(std::move(value)) {}
    ~Built() { Dismantle(m_value); }
    Built(const Built&) = delete;
    Built& operator=(const Built&) = delete;
    nlohmann::json& operator*() noexcept { return m_value; }

private:
    nlohmann::json m_value;
};

// An entry starts as an object: nlohmann-json turns a null into an object on its first
// member and, when that allocation fails, leaves a value its destructor cannot destroy.
nlohmann::json NewEntry() { return nlohmann::json::object(); }

}  // namespace

std::string WindowListJson(const std::vector<WindowRecord>& windows) {
    Built list(nlohmann::json::array());
    for (const auto& w : windows) {
        Built entry(NewEntry());
        (*entry)["title"] = w.title;
        (*entry)["class"] = w.class_name;
        (*entry)["th32ProcessID"] = w.process_id;
        (*entry)["szExeFile"] = w.exe_file;
        (*list).push_back(std::move(*entry));
    }
    return (*list).dump();
}

std::string ProcessListJson(const std::vector<ProcessRecord>& processes) {
    Built list(nlohmann::json::array());
    for (const auto& p : processes) {
        Built entry(NewEntry());
        (*entry)["th32ProcessID"] = p.process_id;
        (*entry)["szExeFile"] = p.exe_file;
        (*entry)["cntUsage"] = p.cnt_usage;
        (*entry)["dwFlags"] = p.flags;
        (*entry)["pcPriClassBase"] = p.pri_class_base;
        (*entry)["th32DefaultHeapID"] = p.default_heap_id;
        (*entry)["th32ModuleID"] = p.module_id;
        (*entry)["th32ParentProcessID"] = p.parent_process_id;
        (*list).push_back(std::move(*entry));
    }
    return (*list).dump();
}

}  // namespace hostutil
