#include "plan.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace sweep {

std::string Escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default: out += c;
        }
    }
    return out;
}

std::string Unescape(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const char c = text[++i];
        out += c == 'n' ? '\n' : c == 'r' ? '\r' : c == 't' ? '\t' : c;
    }
    return out;
}

bool WritePlan(const std::wstring& path, const Plan& plan) {
    const std::filesystem::path file(path);
    const std::filesystem::path partial = file.wstring() + L".partial";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out << "scenario\t" << plan.scenario << "\n";
        for (const auto& call : plan.calls) {
            const auto& m = testsupport::sweep::Model(call.function);
            out << "call\t" << m.dll << "\t" << m.name << "\t" << call.occurrence << "\n";
        }
        for (const auto& [what, value] : plan.results)
            out << "result\t" << Escape(what) << "\t" << Escape(value) << "\n";
        out << "allowance\t" << testsupport::ToText(plan.allowance) << "\n";
        out << "blocks\t" << plan.allowed_blocks << "\n";
        out << "objects\t" << plan.allowed_objects << "\n";
        out << "cannot-fail\t" << plan.cannot_fail << "\n";
        for (const auto& p : plan.problems) out << "problem\t" << Escape(p) << "\n";
        for (const auto& n : plan.notes) out << "note\t" << Escape(n) << "\n";
        out << "end\n";
        if (!out) return false;
    }
    std::error_code error;
    std::filesystem::rename(partial, file, error);
    return !error;
}

bool ReadPlan(const std::wstring& path, Plan& plan) {
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    bool ended = false;
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> f;
        std::istringstream fields(line);
        for (std::string part; std::getline(fields, part, '\t');) f.push_back(part);
        if (f.empty()) continue;
        if (f[0] == "scenario" && f.size() == 2) plan.scenario = f[1];
        if (f[0] == "call" && f.size() == 4) {
            const auto* m = testsupport::sweep::FindModel(f[1], f[2]);
            if (!m) return false;
            plan.calls.push_back({m->id, static_cast<std::uint32_t>(std::stoul(f[3]))});
        }
        if (f[0] == "result" && f.size() == 3) plan.results[Unescape(f[1])] = Unescape(f[2]);
        if (f[0] == "allowance" && f.size() == 2) plan.allowance = testsupport::ExcessFromText(f[1]);
        if (f[0] == "blocks" && f.size() == 2) plan.allowed_blocks = std::stoul(f[1]);
        if (f[0] == "objects" && f.size() == 2) plan.allowed_objects = std::stoul(f[1]);
        if (f[0] == "cannot-fail" && f.size() == 2) plan.cannot_fail = std::stoull(f[1]);
        if (f[0] == "problem" && f.size() == 2) plan.problems.push_back(Unescape(f[1]));
        if (f[0] == "note" && f.size() == 2) plan.notes.push_back(Unescape(f[1]));
        if (f[0] == "end") ended = true;
    }
    return ended;
}

}  // namespace sweep
