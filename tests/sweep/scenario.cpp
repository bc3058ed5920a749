#include "scenario.h"

#include <chrono>

namespace sweep {

std::vector<Scenario>& Scenarios() {
    static std::vector<Scenario> scenarios;
    return scenarios;
}

void Run::Result(const std::string& what, const std::string& got, std::initializer_list<std::string> failures) {
    ResultAmong(what, got, std::vector<std::string>(failures));
}

void Run::ResultAmong(const std::string& what, const std::string& got, const std::vector<std::string>& failures) {
    if (m_normal) {
        if (m_results->count(what)) Problem("the scenario checks \"" + what + "\" twice");
        (*m_results)[what] = got;
        return;
    }
    const auto normal = m_results->find(what);
    if (normal != m_results->end() && normal->second == got) return;
    for (const std::string& f : failures)
        if (f == got) return;
    std::string expected = normal == m_results->end() ? std::string("(not reached in the normal run)") : normal->second;
    for (const std::string& f : failures)
        if (normal == m_results->end() || f != normal->second) expected += " or " + f;
    Problem(what + " gave " + got + ", not " + expected);
}

void Run::Within(const std::string& what, const std::vector<std::string>& items,
                 const std::function<bool(const std::string&)>& sound) {
    constexpr char kSeparator = '\x1f';
    if (m_normal) {
        std::string joined;
        for (const auto& item : items) joined += item + kSeparator;
        (*m_results)["within " + what] = joined;
        return;
    }
    std::multiset<std::string> normal;
    const std::string joined = NormalResult("within " + what);
    for (std::size_t at = 0, end; (end = joined.find(kSeparator, at)) != std::string::npos; at = end + 1)
        normal.insert(joined.substr(at, end - at));
    for (const auto& item : items) {
        const auto found = normal.find(item);
        if (found != normal.end()) {
            normal.erase(found);
        } else if (!sound(item)) {
            Problem(what + ": " + item + " (not one the normal run had, nor a sound one)");
        }
    }
}

std::string Run::NormalResult(const std::string& what) const {
    const auto found = m_results->find(what);
    return found == m_results->end() ? std::string() : found->second;
}

bool WaitFor(const std::function<bool()>& done, unsigned timeout_ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return done();
        ::Sleep(2);
    }
}

}  // namespace sweep
