#pragma once
// The import address table slots of a loaded module: the ordinary imports and the
// delay-loaded ones, each named by its DLL and function. What the import watches
// (ImportPatch, the fault sweep) point at functions of the test's.

#include <string>
#include <vector>

#include <windows.h>

namespace testsupport {

struct ImportSlot {
    std::string dll;       // as the importer names it ("KERNEL32.dll")
    std::string function;  // empty for an import by ordinal
    ULONG_PTR* slot;       // the pointer the module calls through
    bool delayed;          // resolved by the delay-load helper on its first call
};

// Every named import slot of `module`, ordinary ones first. GNU ld leaves the PE's
// delay-import directory empty, so delay-load descriptors are also found by their shape
// in the image (as tests/static/check_pe.py finds them in the file).
std::vector<ImportSlot> ListImports(HMODULE module);

// The function an import slot leads to: what it holds, or for a delay-loaded import not
// yet called (its slot still points at the helper's stub in `importer`) the function
// itself, its DLL loaded from the system folder as the helper would. 0 when unknown.
ULONG_PTR ResolveImport(HMODULE importer, const ImportSlot& import);

// Writes `value` into an import slot (the table is read-only once the loader is done).
bool WriteImportSlot(ULONG_PTR* slot, ULONG_PTR value) noexcept;

}  // namespace testsupport
