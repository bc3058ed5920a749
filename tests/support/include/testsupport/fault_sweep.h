#pragma once
// The fault sweep's instrument: every import of a module under test (ordinary and
// delay-loaded, and what it looks up with GetProcAddress) goes through a function of
// ours while a Watch is on it. A counting run records the calls that can fail, in order;
// a later run fails exactly one of them, the way the system function documents its
// failure (FunctionModel::failure says how), and lets every other call through.
//
// The models (fault_models.cpp) name every system function our modules import: one that
// can fail has a typed replacement that fails it; one that documents no failure (a
// string function, GetLastError, LeaveCriticalSection) is only counted, and says why it
// cannot fail. A call of a function the models do not know is reported, never ignored.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <windows.h>

#include "testsupport/import_table.h"

namespace testsupport::sweep {

enum class Kind : std::uint8_t {
    Fails,       // the replacement returns the documented failure, the function is not called
    Releases,    // a release: the function runs (the resource goes), then reports failure
    CannotFail,  // documents no failure; counted only
};

struct FunctionModel {
    const char* dll;      // lower case: "kernel32.dll"
    const char* name;     // "CreateFileW"
    Kind kind;            // what a failure of it is
    const char* failure;  // the failure as injected, or why there is none
    void* hook;           // the typed replacement (null: counted only)
    void** real;          // where the replacement finds the real function
    int id;
};

// The model of a function, by DLL (any letter case) and name; null when unknown.
const FunctionModel* FindModel(const std::string& dll, const std::string& name);
const FunctionModel& Model(int id);

// One call that can fail: its function and which call of that function it is (from 1).
// Counted per function, so the calls of other threads do not shift it.
struct Call {
    int function;
    std::uint32_t occurrence;
};
std::string Describe(const Call& call);  // "kernel32.dll!CreateFileW #2"

// Points every named import of `module` through the sweep while it lives. The module
// must stay loaded until the watch ends, or the watch must be told it went (Unloaded).
class Watch {
public:
    explicit Watch(HMODULE module);
    ~Watch();
    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;

    // The module was unloaded with the watch on: its slots went with it.
    void Unloaded() noexcept { m_slots.clear(); }
    // Imports that could not be watched (a slot that would not take the replacement).
    const std::vector<std::string>& Problems() const noexcept { return m_problems; }

private:
    struct Patched {
        ULONG_PTR* slot;
        ULONG_PTR original;
    };
    HMODULE m_module;
    std::vector<Patched> m_slots;
    std::vector<std::string> m_problems;
};

// The run's plan. Reset starts a run: every count at zero, nothing armed.
void Reset(bool record_calls);
// Fails `call` when it comes (once).
void Arm(const Call& call);
// The failable calls recorded since Reset(true), in the order they were made.
std::vector<Call> RecordedCalls();
// True once the armed call has come and failed.
bool Injected() noexcept;
// Where the failed call was made from ("splashpage.dll+0x1a2b (OnPaint)"), once it was.
std::string InjectedAt();
// "module.dll+0x1a2b (function)" for a code address of the module watched last.
std::string WhereIs(const void* address);
// How often the module called a function that can fail since Reset: a condition for a
// scenario to wait on (the splash has loaded its fourth frame).
std::uint32_t CallsOf(const char* dll, const char* name);

// Calls of functions that cannot fail, and of functions no model knows ("dll!name"),
// since Reset.
struct Uncounted {
    std::uint64_t cannot_fail = 0;
    std::map<std::string, std::uint64_t> unknown;
};
Uncounted UncountedCalls();

// What the module's statically linked C++ run-time makes for itself on first need
// (winpthreads' locks, condition variables, keys and the records of threads that used
// it; libgcc's emulated TLS) it keeps for the life of the module and never frees when
// the DLL unloads: such blocks and handles are told apart by the object file of the code
// that made them, from the module's symbols (the test builds keep them), and are not the
// module's leaks. Without symbols nothing is told apart.
bool IsRuntimeCode(const void* address);

// The module's C run-time heap: blocks it allocated while watched and has not freed.
struct LiveBlocks {
    std::size_t blocks = 0;  // the module's own (not the run-time's)
    std::size_t bytes = 0;
    std::size_t runtime_blocks = 0;
    std::map<std::string, std::size_t> callers;  // "splashpage.dll+0x1a2b (OnPaint)" -> blocks
};
LiveBlocks LiveAllocations();

// The objects the module made through its imports and has neither released nor handed
// over (a window region the system now owns): kernel handles, GDI objects and device
// contexts, icons, GDI+ objects and GDI+'s memory. Counted from the module's own calls, so Wine's own
// caches (regions and DCs it keeps for painting) do not count.
enum class ObjectKind : std::uint8_t { Handle, Gdi, Icon, Gdiplus, GdiplusMemory };
struct LiveObjects {
    std::size_t total = 0;            // the module's own, handles not counted (the census counts them)
    std::size_t runtime_handles = 0;  // handles the C++ run-time made for itself
    std::map<std::string, std::size_t> by_kind_and_caller;  // "GDI objects from splashpage.dll+0x1a2b" -> n
};
LiveObjects LiveObjectsOfModule();

}  // namespace testsupport::sweep
