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
