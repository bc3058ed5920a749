#pragma once
// Points one import of a loaded module (its import address table slot) at a function of
// the test's, for tests that watch or steer what a library asks of the system: the
// library's own calls go to the replacement, everybody else's to the real function. The
// slot is put back when the patch goes.

#include <cstdint>
#include <cstring>

#include <windows.h>

namespace testsupport {

class ImportPatch {
public:
    // `dll` is the imported module's name as the importer names it (any letter case).
    ImportPatch(HMODULE module, const char* dll, const char* function, const void* replacement) {
        m_slot = FindSlot(module, dll, function);
        if (!m_slot) return;
        m_original = reinterpret_cast<void*>(*m_slot);
        Store(reinterpret_cast<ULONG_PTR>(replacement));
    }
    ~ImportPatch() {
        if (m_slot) Store(reinterpret_cast<ULONG_PTR>(m_original));
    }
    ImportPatch(const ImportPatch&) = delete;
    ImportPatch& operator=(const ImportPatch&) = delete;

    bool ok() const noexcept { return m_slot != nullptr; }
    // The function the slot held before: what the replacement calls on to.
    template <typename Fn>
    Fn original() const noexcept {
        return reinterpret_cast<Fn>(m_original);
    }

private:
    static ULONG_PTR* FindSlot(HMODULE module, const char* dll, const char* function) {
        if (!module) return nullptr;
        auto* base = reinterpret_cast<std::uint8_t*>(module);
        const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
        const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
        const auto& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
        if (dir.VirtualAddress == 0) return nullptr;
        for (auto* imp = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress); imp->Name; ++imp) {
            if (_stricmp(reinterpret_cast<const char*>(base + imp->Name), dll) != 0) continue;
            auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + imp->OriginalFirstThunk);
            auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + imp->FirstThunk);
            for (; names->u1.AddressOfData; ++names, ++slots) {
                if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
                const auto* by_name = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
                if (std::strcmp(reinterpret_cast<const char*>(by_name->Name), function) == 0)
                    return reinterpret_cast<ULONG_PTR*>(&slots->u1.Function);
            }
        }
        return nullptr;
    }
    void Store(ULONG_PTR value) noexcept {
        DWORD old = 0;
        if (!::VirtualProtect(m_slot, sizeof *m_slot, PAGE_READWRITE, &old)) return;
        *reinterpret_cast<volatile ULONG_PTR*>(m_slot) = value;
        ::VirtualProtect(m_slot, sizeof *m_slot, old, &old);
    }

    ULONG_PTR* m_slot = nullptr;
    void* m_original = nullptr;
};

}  // namespace testsupport
