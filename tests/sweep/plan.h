#pragma once
// What the counting run found, handed from it to the runs that fail one call each: the
// failable calls in order, the results the normal run gave, and what the normal run
// itself left behind (a module that keeps itself loaded keeps its threads too).

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "testsupport/census.h"
#include "testsupport/fault_sweep.h"

namespace sweep {

struct Plan {
    std::string scenario;
    std::vector<testsupport::sweep::Call> calls;  // call k is calls[k - 1]
    std::map<std::string, std::string> results;
    testsupport::Excess allowance;
    std::size_t allowed_blocks = 0;     // the module's heap blocks the normal run kept
    std::size_t allowed_objects = 0;    // and its GDI, GDI+ and icon objects
    std::uint64_t cannot_fail = 0;      // calls of functions that cannot fail
    std::vector<std::string> problems;  // of the normal run: the sweep stops there
    std::vector<std::string> notes;     // facts of the process the report says
};

bool WritePlan(const std::wstring& path, const Plan& plan);
bool ReadPlan(const std::wstring& path, Plan& plan);

// One line of text for a value that may hold anything (tabs, line feeds).
std::string Escape(const std::string& text);
std::string Unescape(const std::string& text);

}  // namespace sweep
