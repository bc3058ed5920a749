#pragma once
// Points one import of a loaded module (its import address table slot) at a function of
// the test's, for tests that watch or steer what a library asks of the system: the
// library's own calls go to the replacement, everybody else's to the real function. The
// slot is put back when the patch goes.

#include <cstring>

#include <windows.h>

#include "testsupport/import_table.h"

namespace testsupport {

class ImportPatch {
public:
    // `dll` is the imported module's name as the importer names it (any letter case). A
    // delay-loaded import is patched as well; its original is then the function itself.
    ImportPatch(HMODULE module, const char* dll, const char* function, const void* replacement) {
        for (const ImportSlot& import : ListImports(module)) {
            if (_stricmp(import.dll.c_str(), dll) != 0 || import.function != function) continue;
            m_original = reinterpret_cast<void*>(ResolveImport(module, import));
            if (!m_original || !WriteImportSlot(import.slot, reinterpret_cast<ULONG_PTR>(replacement))) return;
            m_slot = import.slot;
            return;
        }
    }
    ~ImportPatch() {
        if (m_slot) WriteImportSlot(m_slot, reinterpret_cast<ULONG_PTR>(m_original));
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
    ULONG_PTR* m_slot = nullptr;
    void* m_original = nullptr;
};

}  // namespace testsupport
