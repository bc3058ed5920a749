#include "testsupport/census.h"

#include <algorithm>
#include <cctype>
#include <sstream>

#include <winternl.h>

#include "testsupport/handles.h"
#include "testsupport/threads.h"

namespace testsupport {
namespace {

std::string Lower(const wchar_t* text, size_t length) {
    std::string out;
    for (size_t i = 0; i < length; ++i) {
        const wchar_t c = text[i];
        out.push_back(c < 0x80 ? static_cast<char>(std::tolower(static_cast<int>(c))) : '?');
    }
    return out;
}

// GetGuiResources counts on Windows. Wine's answers 0: its GDI handle table (the PEB's
// GdiSharedHandleTable) would count, but it also holds the regions and device contexts
// Wine caches for painting windows, which come and go with what a window did; there a
// library's GDI objects are counted from its own calls instead (the fault sweep's ledger).
long GdiObjects() { return static_cast<long>(::GetGuiResources(::GetCurrentProcess(), GR_GDIOBJECTS)); }

// This process's windows: top-level ones with their descendants, and message-only ones.
struct WindowCount {
    DWORD pid;
    long n;
};

BOOL CALLBACK CountChild(HWND, LPARAM count) {
    ++reinterpret_cast<WindowCount*>(count)->n;
    return TRUE;
}

BOOL CALLBACK CountTopLevel(HWND hwnd, LPARAM count) {
    auto* c = reinterpret_cast<WindowCount*>(count);
    DWORD pid = 0;
    ::GetWindowThreadProcessId(hwnd, &pid);
    if (pid != c->pid) return TRUE;
    ++c->n;
    ::EnumChildWindows(hwnd, &CountChild, count);
    return TRUE;
}

long OwnWindows() {
    WindowCount count{::GetCurrentProcessId(), 0};
    ::EnumWindows(&CountTopLevel, reinterpret_cast<LPARAM>(&count));
    for (HWND hwnd = ::FindWindowExW(HWND_MESSAGE, nullptr, nullptr, nullptr); hwnd;
         hwnd = ::FindWindowExW(HWND_MESSAGE, hwnd, nullptr, nullptr)) {
        DWORD pid = 0;
        ::GetWindowThreadProcessId(hwnd, &pid);
        if (pid == count.pid) ++count.n;
    }
    return count.n;
}

// The loader's list: each module's name and load count (Wine keeps the count in the
// entry; Windows 8 and later keep it elsewhere, and the names still count there).
struct LoaderEntry {
    LIST_ENTRY in_load_order, in_memory_order, in_initialization_order;
    void* base;
    void* entry_point;
    ULONG image_size;
    UNICODE_STRING full_name, base_name;
    ULONG flags;
    SHORT load_count;
    SHORT tls_index;
};

std::map<std::string, int> Modules() {
    std::map<std::string, int> modules;
    const auto* peb = NtCurrentTeb()->ProcessEnvironmentBlock;
    auto* ldr = reinterpret_cast<std::uint8_t*>(peb->Ldr);
    constexpr size_t kInLoadOrderAt = sizeof(void*) == 8 ? 0x10 : 0x0C;
    auto* head = reinterpret_cast<LIST_ENTRY*>(ldr + kInLoadOrderAt);
    for (LIST_ENTRY* e = head->Flink; e != head; e = e->Flink) {
        const auto* m = reinterpret_cast<const LoaderEntry*>(e);
        if (!m->base_name.Buffer) continue;
        modules[Lower(m->base_name.Buffer, m->base_name.Length / sizeof(wchar_t))] = m->load_count;
    }
    return modules;
}

long MappedViews() {
    long views = 0;
    const std::uint8_t* at = nullptr;
    const void* last_base = nullptr;
    MEMORY_BASIC_INFORMATION info{};
    while (::VirtualQuery(at, &info, sizeof info) == sizeof info) {
        if (info.Type == MEM_MAPPED && info.State != MEM_FREE && info.AllocationBase != last_base) {
            ++views;
            last_base = info.AllocationBase;
        }
        const std::uint8_t* next = static_cast<const std::uint8_t*>(info.BaseAddress) + info.RegionSize;
        if (next <= at) break;
        at = next;
    }
    return views;
}

long More(long after, long before) { return after > before ? after - before : 0; }

}  // namespace

Census TakeCensus() {
    Census c;
    c.handles = OwnHandleCount();
    c.gdi_objects = GdiObjects();
    c.windows = OwnWindows();
    c.threads = OwnThreadIds();
    c.modules = Modules();
    c.mapped_views = MappedViews();
    return c;
}

Excess Beyond(const Census& before, const Census& after) {
    Excess e;
    e.handles = More(after.handles, before.handles);
    e.gdi_objects = More(after.gdi_objects, before.gdi_objects);
    e.windows = More(after.windows, before.windows);
    for (DWORD id : after.threads) e.threads += before.threads.count(id) == 0;
    e.mapped_views = More(after.mapped_views, before.mapped_views);
    for (const auto& [name, count] : after.modules) {
        const auto was = before.modules.find(name);
        if (was == before.modules.end()) {
            e.modules[name] = count;
        } else if (was->second >= 0 && (count < 0 || count > was->second)) {
            e.modules[name] = count < 0 ? -1 : count - was->second;  // -1: pinned since
        }
    }
    return e;
}

std::vector<std::string> Exceeding(const Excess& excess, const Excess& allowed) {
    std::vector<std::string> out;
    const auto kind = [&](long got, long may, const char* what) {
        if (got > may) out.push_back(std::to_string(got - may) + " " + what + " more");
    };
    kind(excess.handles, allowed.handles, "handles");
    kind(excess.gdi_objects, allowed.gdi_objects, "GDI objects");
    kind(excess.windows, allowed.windows, "windows");
    kind(excess.threads, allowed.threads, "threads");
    kind(excess.mapped_views, allowed.mapped_views, "mapped views");
    for (const auto& [name, more] : excess.modules) {
        if (allowed.any_module) break;
        const auto may = allowed.modules.find(name);
        const int allowed_more = may == allowed.modules.end() ? 0 : may->second;
        if (allowed_more == -1 || (more != -1 && more <= allowed_more)) continue;
        out.push_back(name + (more == -1 ? " pinned" : " +" + std::to_string(more - allowed_more) + " references"));
    }
    return out;
}

std::string ToText(const Excess& e) {
    std::ostringstream s;
    s << "handles=" << e.handles << " gdi=" << e.gdi_objects << " windows=" << e.windows << " threads=" << e.threads
      << " views=" << e.mapped_views << " modules=";
    bool first = true;
    for (const auto& [name, more] : e.modules) {
        s << (first ? "" : ",") << name << ":" << more;
        first = false;
    }
    return s.str();
}

Excess ExcessFromText(const std::string& text) {
    Excess e;
    std::istringstream in(text);
    for (std::string field; in >> field;) {
        const auto eq = field.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = field.substr(0, eq), value = field.substr(eq + 1);
        if (key == "modules") {
            std::istringstream list(value);
            for (std::string item; std::getline(list, item, ',');) {
                const auto colon = item.rfind(':');
                if (colon != std::string::npos) e.modules[item.substr(0, colon)] = std::stoi(item.substr(colon + 1));
            }
            continue;
        }
        const long n = std::stol(value);
        if (key == "handles") e.handles = n;
        if (key == "gdi") e.gdi_objects = n;
        if (key == "windows") e.windows = n;
        if (key == "threads") e.threads = n;
        if (key == "views") e.mapped_views = n;
    }
    return e;
}

}  // namespace testsupport
