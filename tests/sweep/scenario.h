#pragma once
// A scenario of the fault sweep: one module's exports called as a client calls them, with
// the checks that every run of it must pass, whichever system call failed in it.
//
// The runner loads the module (or finds it loaded), watches its imports, and calls the
// scenario's `run` on a thread of its own. Each result the scenario checks must be the
// one the normal run gave, or one of the failure results the interface documents; what
// else it checks (a frame the device finds whole, an event whose payload the normal run
// also had) it says through Problem.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include <windows.h>

namespace sweep {

class Run {
public:
    Run(HMODULE module, bool normal, std::map<std::string, std::string>* results)
        : m_module(module), m_normal(normal), m_results(results) {}

    HMODULE module() const noexcept { return m_module; }
    // True in the counting run: no call fails.
    bool normal() const noexcept { return m_normal; }

    template <typename Fn>
    Fn Export(const char* name) const {
        auto* p = ::GetProcAddress(m_module, name);
        if (!p) throw std::runtime_error(std::string("no export ") + name);
        return reinterpret_cast<Fn>(reinterpret_cast<void*>(p));
    }

    // `what` gave `got`: the normal run's result, or one of `failures`. The normal run
    // records it (under `what`, which must be unique within the scenario).
    void Result(const std::string& what, const std::string& got, std::initializer_list<std::string> failures = {});
    template <typename T>
    void Result(const std::string& what, T got, std::initializer_list<std::type_identity_t<T>> failures = {}) {
        std::vector<std::string> texts;
        for (const T& f : failures) texts.push_back(std::to_string(f));
        ResultAmong(what, std::to_string(got), texts);
    }
    // Each of `items` is one the normal run had too (as many times at most), or one that
    // `sound` accepts: for what a failure may drop or answer with its own kind of item
    // (an event with an error code), never damage.
    void Within(const std::string& what, const std::vector<std::string>& items,
                const std::function<bool(const std::string&)>& sound);
    // What the normal run recorded under `what` (empty in the normal run itself).
    std::string NormalResult(const std::string& what) const;

    void Problem(const std::string& text) { m_problems.push_back(text); }
    const std::vector<std::string>& problems() const noexcept { return m_problems; }

private:
    void ResultAmong(const std::string& what, const std::string& got, const std::vector<std::string>& failures);

    HMODULE m_module;
    bool m_normal;
    std::map<std::string, std::string>* m_results;
    std::vector<std::string> m_problems;
};

struct Scenario {
    const char* name;       // "camfeed"
    const wchar_t* module;  // "camfeed.dll", loaded by file name from the program's folder
    // Loaded again for every run (its state starts afresh), or, for a module that keeps
    // itself loaded once used (rtcbridge pins itself), once per process with one run in
    // each process.
    bool reload;
    int jobs;                       // runs in processes side by side (1: the scenario holds names of its own)
    std::function<void()> prepare;  // once per process, before the first run
    std::function<void(Run&)> run;
    std::function<void()> finish;  // once per process, after the last run
};

// The scenarios this program knows, in the order they are listed.
std::vector<Scenario>& Scenarios();
struct Registered {
    explicit Registered(Scenario s) { Scenarios().push_back(std::move(s)); }
};

// Waits until `done` holds; false when `timeout_ms` passed first.
bool WaitFor(const std::function<bool()>& done, unsigned timeout_ms);

}  // namespace sweep
