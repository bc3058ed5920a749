#include "testsupport/import_table.h"

#include <cctype>
#include <cstdint>
#include <cstring>

namespace testsupport {
namespace {

struct Image {
    std::uint8_t* base;
    const IMAGE_NT_HEADERS* nt;
    DWORD size;

    explicit Image(HMODULE module) : base(reinterpret_cast<std::uint8_t*>(module)) {
        const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
        nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
        size = nt->OptionalHeader.SizeOfImage;
    }
    bool Holds(DWORD rva, DWORD bytes = 1) const noexcept { return rva != 0 && rva < size && bytes <= size - rva; }
    template <typename T>
    T* At(DWORD rva) const noexcept {
        return reinterpret_cast<T*>(base + rva);
    }
    // The section holding `rva`, or null.
    const IMAGE_SECTION_HEADER* SectionOf(DWORD rva) const noexcept {
        const IMAGE_SECTION_HEADER* s = IMAGE_FIRST_SECTION(nt);
        for (WORD i = 0; i < nt->FileHeader.NumberOfSections; ++i, ++s)
            if (rva >= s->VirtualAddress && rva < s->VirtualAddress + s->Misc.VirtualSize) return s;
        return nullptr;
    }
    bool InSectionWith(DWORD rva, DWORD flag) const noexcept {
        const IMAGE_SECTION_HEADER* s = SectionOf(rva);
        return s && (s->Characteristics & flag) != 0;
    }
    // A NUL-terminated printable name of at most `longest` characters at `rva`.
    const char* Name(DWORD rva, size_t longest) const noexcept {
        if (!Holds(rva)) return nullptr;
        const char* text = At<const char>(rva);
        for (size_t i = 0; i <= longest && Holds(rva + static_cast<DWORD>(i)); ++i) {
            if (text[i] == '\0') return i > 0 ? text : nullptr;
            if (!std::isprint(static_cast<unsigned char>(text[i]))) return nullptr;
        }
        return nullptr;
    }
};

// The function named by an import name table entry; empty for an ordinal.
std::string EntryName(const Image& image, ULONG_PTR entry) {
    if (IMAGE_SNAP_BY_ORDINAL(entry)) return {};
    const DWORD rva = static_cast<DWORD>(entry);
    const char* name = image.Name(rva + 2, 255);
    return name ? name : std::string();
}

void ListOrdinary(const Image& image, std::vector<ImportSlot>& out) {
    const auto& dir = image.nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (dir.VirtualAddress == 0) return;
    for (auto* imp = image.At<IMAGE_IMPORT_DESCRIPTOR>(dir.VirtualAddress); imp->Name; ++imp) {
        const char* dll = image.At<const char>(imp->Name);
        auto* names = image.At<IMAGE_THUNK_DATA>(imp->OriginalFirstThunk ? imp->OriginalFirstThunk : imp->FirstThunk);
        auto* slots = image.At<IMAGE_THUNK_DATA>(imp->FirstThunk);
        for (; names->u1.AddressOfData; ++names, ++slots)
            out.push_back({dll, EntryName(image, names->u1.AddressOfData),
                           reinterpret_cast<ULONG_PTR*>(&slots->u1.Function), false});
    }
}

// ImgDelayDescr with RVAs (attributes 1).
struct DelayDescriptor {
    DWORD attributes, dll_name, module_handle, iat, int_, bound_iat, unload_iat, time_stamp;
};

// The descriptor at `rva`, believed only when every field has its shape: RVAs inside the
// image, the DLL's name a "*.dll", the module handle in a writable section, a name table
// of named or ordinal entries, and each slot pointing either at code of this image (the
// stub that calls the helper) or outside it (already resolved).
bool ReadDelayDescriptor(const Image& image, DWORD rva, std::vector<ImportSlot>& out) {
    if (!image.Holds(rva, sizeof(DelayDescriptor))) return false;
    const auto* d = image.At<const DelayDescriptor>(rva);
    if (d->attributes != 1 || d->bound_iat || d->unload_iat || d->time_stamp) return false;
    if (!image.Holds(d->module_handle, sizeof(HMODULE)) || !image.Holds(d->iat) || !image.Holds(d->int_)) return false;
    const char* dll = image.Name(d->dll_name, 63);
    if (!dll) return false;
    const size_t length = std::strlen(dll);
    if (length < 5 || _stricmp(dll + length - 4, ".dll") != 0) return false;
    if (!image.InSectionWith(d->module_handle, IMAGE_SCN_MEM_WRITE)) return false;

    std::vector<ImportSlot> found;
    for (DWORD i = 0;; ++i) {
        const DWORD at = i * static_cast<DWORD>(sizeof(ULONG_PTR));
        if (!image.Holds(d->int_ + at, sizeof(ULONG_PTR)) || !image.Holds(d->iat + at, sizeof(ULONG_PTR))) return false;
        const ULONG_PTR entry = *image.At<const ULONG_PTR>(d->int_ + at);
        if (entry == 0) break;
        std::string name = EntryName(image, entry);
        if (name.empty() && !IMAGE_SNAP_BY_ORDINAL(entry)) return false;
        auto* slot = image.At<ULONG_PTR>(d->iat + at);
        const ULONG_PTR target = *slot;
        const ULONG_PTR base = reinterpret_cast<ULONG_PTR>(image.base);
        if (target >= base && target < base + image.size &&
            !image.InSectionWith(static_cast<DWORD>(target - base), IMAGE_SCN_MEM_EXECUTE))
            return false;
        found.push_back({dll, std::move(name), slot, true});
    }
    if (found.empty()) return false;
    out.insert(out.end(), found.begin(), found.end());
    return true;
}

void ListDelayed(const Image& image, std::vector<ImportSlot>& out) {
    const auto& dir = image.nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_DELAY_IMPORT];
    if (dir.VirtualAddress != 0) {
        for (DWORD at = dir.VirtualAddress; ReadDelayDescriptor(image, at, out); at += sizeof(DelayDescriptor)) {}
        return;
    }
    // In any section: GNU ld puts them in .text.
    const IMAGE_SECTION_HEADER* s = IMAGE_FIRST_SECTION(image.nt);
    for (WORD i = 0; i < image.nt->FileHeader.NumberOfSections; ++i, ++s) {
        if (!(s->Characteristics & IMAGE_SCN_MEM_READ) || s->SizeOfRawData == 0) continue;
        const DWORD end = s->VirtualAddress + s->Misc.VirtualSize;
        for (DWORD at = s->VirtualAddress; at + sizeof(DelayDescriptor) <= end; at += 4) {
            if (*image.At<const DWORD>(at) != 1) continue;
            if (ReadDelayDescriptor(image, at, out)) at += sizeof(DelayDescriptor) - 4;
        }
    }
}

}  // namespace

std::vector<ImportSlot> ListImports(HMODULE module) {
    std::vector<ImportSlot> slots;
    if (!module) return slots;
    const Image image(module);
    ListOrdinary(image, slots);
    ListDelayed(image, slots);
    return slots;
}

ULONG_PTR ResolveImport(HMODULE importer, const ImportSlot& import) {
    const ULONG_PTR target = *import.slot;
    if (!import.delayed) return target;
    const Image image(importer);
    const ULONG_PTR base = reinterpret_cast<ULONG_PTR>(image.base);
    if (target < base || target >= base + image.size) return target;
    if (import.function.empty()) return 0;
    const std::wstring dll(import.dll.begin(), import.dll.end());
    HMODULE module = ::LoadLibraryExW(dll.c_str(), nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!module) return 0;
    return reinterpret_cast<ULONG_PTR>(::GetProcAddress(module, import.function.c_str()));
}

bool WriteImportSlot(ULONG_PTR* slot, ULONG_PTR value) noexcept {
    DWORD old = 0;
    if (!::VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &old)) return false;
    *reinterpret_cast<volatile ULONG_PTR*>(slot) = value;
    ::VirtualProtect(slot, sizeof *slot, old, &old);
    return true;
}

}  // namespace testsupport
