#include "testsupport/fault_sweep.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <unordered_map>

#include "fault_model_kit.h"
#include "testsupport/module_symbols.h"

namespace testsupport::sweep {
namespace {

constexpr int kMostModels = 1024;

// An SRW lock for this file's tables: it never allocates, so it cannot fail.
class Lock {
public:
    explicit Lock(SRWLOCK& lock) noexcept : m_lock(lock) { ::AcquireSRWLockExclusive(&m_lock); }
    ~Lock() { ::ReleaseSRWLockExclusive(&m_lock); }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

private:
    SRWLOCK& m_lock;
};

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The models, registered by fault_models.cpp's static objects (before main).
struct Models {
    std::deque<FunctionModel> list;
    std::unordered_map<std::string, int> by_key;  // "kernel32.dll!CreateFileW"
};
Models& TheModels() {
    static Models* models = new Models;  // used by static initialisers of another file
    return *models;
}

std::atomic<std::uint32_t> g_calls[kMostModels];
std::atomic<bool> g_recording{false};
SRWLOCK g_record_lock = SRWLOCK_INIT;
std::vector<Call> g_recorded;
std::atomic<int> g_armed_function{-1};
std::atomic<std::uint32_t> g_armed_occurrence{0};
std::atomic<bool> g_injected{false};
std::atomic<void*> g_injected_at{nullptr};
void* g_injected_stack[24];
std::atomic<USHORT> g_injected_frames{0};

// Counting stubs: a few instructions that count a call and jump on to the function, all
// registers untouched. One per function, kept for the process (a module's thread may
// still be inside one when its watch ends), in pages of their own.
struct Stub {
    std::string key;
    bool cannot_fail;
    std::uint8_t* code;
};
SRWLOCK g_stub_lock = SRWLOCK_INIT;
std::unordered_map<std::string, std::unique_ptr<Stub>> g_stubs;
std::uint8_t* g_stub_page = nullptr;
std::size_t g_stub_page_left = 0;

#if defined(_WIN64)
constexpr std::size_t kStubSize = 32;
// lock inc qword [rip+8] (the counter at +16); jmp qword [rip+10] (the target at +24)
constexpr std::uint8_t kStubCode[] = {0xF0, 0x48, 0xFF, 0x05, 0x08, 0x00, 0x00, 0x00,
                                      0xFF, 0x25, 0x0A, 0x00, 0x00, 0x00, 0xCC, 0xCC};
constexpr std::size_t kCounterAt = 16, kTargetAt = 24;
#else
constexpr std::size_t kStubSize = 24;
constexpr std::size_t kCounterAt = 16, kTargetAt = 20;
#endif

// The counter the stub increments: a pointer-sized word.
ULONG_PTR& StubCounter(const Stub& s) { return *reinterpret_cast<ULONG_PTR*>(s.code + kCounterAt); }

// A counting stub for `key` that jumps to `target` (the last target given wins: a module
// loaded again gets the same function).
void* CountingStub(const std::string& key, ULONG_PTR target, bool cannot_fail) {
    Lock lock(g_stub_lock);
    auto& stub = g_stubs[key];
    if (!stub) {
        if (g_stub_page_left < kStubSize) {
            constexpr std::size_t kPage = 64 * 1024;
            g_stub_page = static_cast<std::uint8_t*>(
                ::VirtualAlloc(nullptr, kPage, MEM_COMMIT | MEM_RESERVE, PAGE_EXECUTE_READWRITE));
            if (!g_stub_page) return nullptr;
            g_stub_page_left = kPage;
        }
        std::uint8_t* code = g_stub_page;
        g_stub_page += kStubSize;
        g_stub_page_left -= kStubSize;
        std::memset(code, 0xCC, kStubSize);
        std::memset(code + kCounterAt, 0, sizeof(ULONG_PTR));
#if defined(_WIN64)
        std::memcpy(code, kStubCode, sizeof kStubCode);
#else
        // lock inc dword [counter]; jmp dword [target]
        const auto counter = static_cast<std::uint32_t>(reinterpret_cast<ULONG_PTR>(code + kCounterAt));
        const auto where = static_cast<std::uint32_t>(reinterpret_cast<ULONG_PTR>(code + kTargetAt));
        const std::uint8_t head[] = {0xF0, 0xFF, 0x05};
        std::memcpy(code, head, 3);
        std::memcpy(code + 3, &counter, 4);
        code[7] = 0xFF;
        code[8] = 0x25;
        std::memcpy(code + 9, &where, 4);
#endif
        stub = std::make_unique<Stub>(Stub{key, cannot_fail, code});
    }
    std::memcpy(stub->code + kTargetAt, &target, sizeof target);
    ::FlushInstructionCache(::GetCurrentProcess(), stub->code, kStubSize);
    return stub->code;
}

// The heap blocks allocated through the watched module's C run-time.
SRWLOCK g_heap_lock = SRWLOCK_INIT;
struct Block {
    std::size_t bytes;
    void* caller;
};
std::unordered_map<void*, Block> g_live;
std::atomic<bool> g_tracking{false};

struct Object {
    ObjectKind kind;
    void* caller;
};
SRWLOCK g_object_lock = SRWLOCK_INIT;
std::unordered_map<const void*, Object> g_objects;

const char* KindName(ObjectKind kind) {
    switch (kind) {
    case ObjectKind::Handle: return "handles";
    case ObjectKind::Gdi: return "GDI objects";
    case ObjectKind::Icon: return "icons";
    case ObjectKind::Gdiplus: return "GDI+ objects";
    case ObjectKind::GdiplusMemory: return "GDI+ memory blocks";
    }
    return "objects";
}

// True when `address` is code (an export that is a variable is read through its slot).
bool IsCode(ULONG_PTR address) noexcept {
    MEMORY_BASIC_INFORMATION info{};
    if (!::VirtualQuery(reinterpret_cast<void*>(address), &info, sizeof info)) return false;
    constexpr DWORD kExecutable = PAGE_EXECUTE | PAGE_EXECUTE_READ | PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
    return info.State == MEM_COMMIT && (info.Protect & kExecutable) != 0;
}

std::string ModuleName(HMODULE module) {
    char path[MAX_PATH] = {};
    const DWORD n = ::GetModuleFileNameA(module, path, MAX_PATH);
    std::string name(path, n);
    const auto slash = name.find_last_of("\\/");
    return Lower(slash == std::string::npos ? name : name.substr(slash + 1));
}

// The module watched last, remembered for naming addresses in it after it is gone.
struct Watched {
    std::string name;
    ULONG_PTR base = 0, size = 0;
    std::shared_ptr<const ModuleSymbols> symbols;
};
Watched g_watched;

// The symbols of each module file watched, read once.
std::shared_ptr<const ModuleSymbols> SymbolsOf(HMODULE module) {
    static std::map<std::string, std::shared_ptr<const ModuleSymbols>> cache;
    char path[MAX_PATH] = {};
    ::GetModuleFileNameA(module, path, MAX_PATH);
    auto& symbols = cache[path];
    if (!symbols) symbols = std::make_shared<const ModuleSymbols>(module);
    return symbols;
}

// The function of the watched module at `address`, or "".
std::string FunctionAt(const void* address) {
    const auto at = reinterpret_cast<ULONG_PTR>(address);
    if (!g_watched.symbols || at < g_watched.base || at >= g_watched.base + g_watched.size) return {};
    return g_watched.symbols->FunctionAt(address);
}

// "module.dll+0x1a2b" for a code address.
std::string Where(const void* address) {
    MEMORY_BASIC_INFORMATION info{};
    char text[MAX_PATH + 32];
    const auto at = reinterpret_cast<ULONG_PTR>(address);
    if (at >= g_watched.base && at < g_watched.base + g_watched.size) {
        std::snprintf(text, sizeof text, "%s+0x%llx", g_watched.name.c_str(),
                      static_cast<unsigned long long>(at - g_watched.base));
        const std::string function = FunctionAt(address);
        return function.empty() ? std::string(text) : std::string(text) + " (" + function + ")";
    } else if (::VirtualQuery(address, &info, sizeof info) && info.AllocationBase && info.Type == MEM_IMAGE) {
        const std::string name = ModuleName(static_cast<HMODULE>(info.AllocationBase));
        std::snprintf(text, sizeof text, "%s+0x%llx", name.c_str(),
                      static_cast<unsigned long long>(static_cast<const char*>(address) -
                                                      static_cast<const char*>(info.AllocationBase)));
    } else {
        std::snprintf(text, sizeof text, "%p", address);
    }
    return text;
}

// What the watch puts in a slot of `dll`!`name` that leads to `target`.
ULONG_PTR Replacement(const std::string& dll, const std::string& name, ULONG_PTR target) {
    const FunctionModel* model = FindModel(dll, name);
    if (model && model->hook) {
        *model->real = reinterpret_cast<void*>(target);
        return reinterpret_cast<ULONG_PTR>(model->hook);
    }
    return reinterpret_cast<ULONG_PTR>(CountingStub(Lower(dll) + "!" + name, target, model != nullptr));
}

}  // namespace

namespace detail {

int Register(FunctionModel model) {
    Models& models = TheModels();
    const std::string key = Lower(model.dll) + "!" + model.name;
    const auto found = models.by_key.find(key);
    if (found != models.by_key.end()) return found->second;
    if (models.list.size() >= kMostModels) std::abort();  // raise kMostModels
    model.id = static_cast<int>(models.list.size());
    models.list.push_back(model);
    models.by_key.emplace(key, model.id);
    return model.id;
}

bool ShouldFail(int id) noexcept {
    const DWORD error = ::GetLastError();
    const std::uint32_t n = g_calls[id].fetch_add(1) + 1;
    if (g_recording.load(std::memory_order_relaxed)) {
        Lock lock(g_record_lock);
        try {
            g_recorded.push_back({id, n});
        } catch (...) {}
    }
    bool fail = false;
    if (id == g_armed_function.load() && n == g_armed_occurrence.load()) {
        fail = !g_injected.exchange(true);
        if (fail) {
            g_injected_at = t_caller;
#if defined(_WIN64)
            // The frames below it, from the unwind tables. (A 32-bit build keeps no frame
            // pointers to walk; and there 32-bit Wine makes handles for a first capture.)
            g_injected_frames = ::RtlCaptureStackBackTrace(0, 24, g_injected_stack, nullptr);
#endif
        }
    }
    ::SetLastError(error);
    return fail;
}

void NoteAllocation(void* block, std::size_t bytes) noexcept {
    if (!block || !g_tracking.load()) return;
    const DWORD error = ::GetLastError();
    Lock lock(g_heap_lock);
    try {
        g_live[block] = {bytes, t_caller};
    } catch (...) {}
    ::SetLastError(error);
}

void NoteObject(ObjectKind kind, const void* object) noexcept {
    if (!object || object == INVALID_HANDLE_VALUE || !g_tracking.load()) return;
    const DWORD error = ::GetLastError();
    Lock lock(g_object_lock);
    try {
        g_objects[object] = {kind, t_caller};
    } catch (...) {}
    ::SetLastError(error);
}

void NoteRelease(const void* object) noexcept {
    if (!object) return;
    const DWORD error = ::GetLastError();
    Lock lock(g_object_lock);
    g_objects.erase(object);
    ::SetLastError(error);
}

void NoteFree(void* block) noexcept {
    if (!block) return;
    const DWORD error = ::GetLastError();
    Lock lock(g_heap_lock);
    g_live.erase(block);
    ::SetLastError(error);
}

FARPROC WatchedProcedure(HMODULE module, const char* name, FARPROC real) noexcept {
    if (!real || reinterpret_cast<ULONG_PTR>(name) <= 0xFFFF) return real;  // an ordinal
    if (!IsCode(reinterpret_cast<ULONG_PTR>(real))) return real;
    const DWORD error = ::GetLastError();
    FARPROC watched = real;
    try {
        const ULONG_PTR r = Replacement(ModuleName(module), name, reinterpret_cast<ULONG_PTR>(real));
        if (r) watched = reinterpret_cast<FARPROC>(r);
    } catch (...) {}
    ::SetLastError(error);
    return watched;
}

}  // namespace detail

const FunctionModel* FindModel(const std::string& dll, const std::string& name) {
    detail::LinkModels();
    Models& models = TheModels();
    const auto found = models.by_key.find(Lower(dll) + "!" + name);
    return found == models.by_key.end() ? nullptr : &models.list[static_cast<std::size_t>(found->second)];
}

const FunctionModel& Model(int id) { return TheModels().list.at(static_cast<std::size_t>(id)); }

std::string Describe(const Call& call) {
    const FunctionModel& m = Model(call.function);
    return std::string(m.dll) + "!" + m.name + " #" + std::to_string(call.occurrence);
}

Watch::Watch(HMODULE module) : m_module(module) {
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(module);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(reinterpret_cast<const char*>(module) + dos->e_lfanew);
    g_watched = {ModuleName(module), reinterpret_cast<ULONG_PTR>(module), nt->OptionalHeader.SizeOfImage,
                 SymbolsOf(module)};
    for (const ImportSlot& import : ListImports(module)) {
        if (import.function.empty()) {
            m_problems.push_back(import.dll + ": an import by ordinal");
            continue;
        }
        const ULONG_PTR target = ResolveImport(module, import);
        if (!target) {
            m_problems.push_back(import.dll + "!" + import.function + ": not found");
            continue;
        }
        if (!IsCode(target)) continue;  // a variable of the DLL (_iob, _fmode): read, never called
        const ULONG_PTR replacement = Replacement(import.dll, import.function, target);
        const ULONG_PTR original = *import.slot;
        if (!replacement || !WriteImportSlot(import.slot, replacement)) {
            m_problems.push_back(import.dll + "!" + import.function + ": the slot could not be written");
            continue;
        }
        m_slots.push_back({import.slot, original});
    }
}

Watch::~Watch() {
    for (auto it = m_slots.rbegin(); it != m_slots.rend(); ++it) WriteImportSlot(it->slot, it->original);
}

void Reset(bool record_calls) {
    for (auto& c : g_calls) c.store(0);
    {
        Lock lock(g_record_lock);
        g_recorded.clear();
    }
    g_recording = record_calls;
    g_armed_function = -1;
    g_armed_occurrence = 0;
    g_injected = false;
    g_injected_at = nullptr;
    {
        Lock lock(g_stub_lock);
        for (auto& [key, stub] : g_stubs) StubCounter(*stub) = 0;
    }
    {
        Lock lock(g_heap_lock);
        g_live.clear();
    }
    {
        Lock lock(g_object_lock);
        g_objects.clear();
    }
    g_tracking = true;
}

void Arm(const Call& call) {
    g_injected = false;
    g_armed_occurrence = call.occurrence;
    g_armed_function = call.function;
}

std::vector<Call> RecordedCalls() {
    Lock lock(g_record_lock);
    return g_recorded;
}

bool Injected() noexcept { return g_injected.load(); }

std::string WhereIs(const void* address) { return Where(address); }

std::string InjectedAt() {
    if (!g_injected) return {};
    // The call's site, and the module's frames below it up to the first of its own code
    // (an allocation's site is operator new; the caller that matters is further down).
    std::string at = Where(g_injected_at.load());
    int shown = 0;
    bool past_site = false;
    for (USHORT i = 0; i < g_injected_frames.load() && shown < 3; ++i) {
        const void* frame = g_injected_stack[i];
        const auto address = reinterpret_cast<ULONG_PTR>(frame);
        if (address < g_watched.base || address >= g_watched.base + g_watched.size) continue;
        if (!past_site) {
            past_site = true;  // the site itself
            continue;
        }
        at += " <- " + Where(frame);
        ++shown;
    }
    return at;
}

std::uint32_t CallsOf(const char* dll, const char* name) {
    const FunctionModel* model = FindModel(dll, name);
    return model ? g_calls[model->id].load() : 0;
}

Uncounted UncountedCalls() {
    Uncounted u;
    Lock lock(g_stub_lock);
    for (const auto& [key, stub] : g_stubs) {
        const std::uint64_t n = StubCounter(*stub);
        if (n == 0) continue;
        if (stub->cannot_fail) {
            u.cannot_fail += n;
        } else {
            u.unknown[key] += n;
        }
    }
    return u;
}

bool IsRuntimeCode(const void* address) {
    const auto at = reinterpret_cast<ULONG_PTR>(address);
    if (!g_watched.symbols || at < g_watched.base || at >= g_watched.base + g_watched.size) return false;
    // winpthreads' objects, and libgcc's emulated TLS (an object without a name).
    static const char* const kRuntimeFiles[] = {"mutex.c", "thread.c", "cond.c",    "rwlock.c", "spinlock.c",
                                                "sched.c", "misc.c",   "barrier.c", "sem.c",    "ref.c"};
    const std::string file = g_watched.symbols->SourceFileAt(address);
    for (const char* runtime : kRuntimeFiles)
        if (file == runtime) return true;
    // libgcc's emulated TLS, and on i686 its DWARF unwinder, which sorts a module's frame
    // tables on the first exception (objects without a name of their own).
    const std::string function = g_watched.symbols->FunctionAt(address);
    static const char* const kRuntimeFunctions[] = {
        "__emutls", "emutls_", "_Unwind_", "__register_frame", "__deregister_frame", "init_object", "search_object"};
    for (const char* prefix : kRuntimeFunctions)
        if (function.rfind(prefix, 0) == 0) return true;
    return false;
}

LiveObjects LiveObjectsOfModule() {
    LiveObjects live;
    Lock lock(g_object_lock);
    for (const auto& [object, o] : g_objects) {
        const bool runtime = IsRuntimeCode(o.caller);
        if (o.kind == ObjectKind::Handle) {
            if (runtime) ++live.runtime_handles;
            continue;  // the census counts the process's handles
        }
        if (runtime) continue;
        ++live.total;
        ++live.by_kind_and_caller[std::string(KindName(o.kind)) + " from " + Where(o.caller)];
    }
    return live;
}

LiveBlocks LiveAllocations() {
    LiveBlocks live;
    Lock lock(g_heap_lock);
    for (const auto& [block, b] : g_live) {
        if (IsRuntimeCode(b.caller)) {
            ++live.runtime_blocks;
            continue;
        }
        ++live.blocks;
        live.bytes += b.bytes;
        ++live.callers[Where(b.caller)];
    }
    return live;
}

}  // namespace testsupport::sweep
