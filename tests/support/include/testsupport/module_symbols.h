#pragma once
// The function symbols of a loaded module, from the COFF symbol table of its file (a
// MinGW test build keeps one; a stripped binary has none): which function holds a code
// address, for reports that name where a leak or a crash came from.

#include <cstdint>
#include <string>
#include <vector>

#include <windows.h>

namespace testsupport {

class ModuleSymbols {
public:
    explicit ModuleSymbols(HMODULE module);

    bool empty() const noexcept { return m_functions.empty(); }
    // The (demangled) function at `address` in the module, or "" when unknown.
    std::string FunctionAt(const void* address) const;
    // The source file (as the object file names it, cut to 18 characters) of that
    // function: "thread.c", "exports.cpp"; "fake" for library code without a name.
    std::string SourceFileAt(const void* address) const;

private:
    struct Function {
        std::uint32_t rva;
        std::string name;
        std::string file;
    };
    const Function* At(const void* address) const;
    ULONG_PTR m_base = 0;
    std::vector<Function> m_functions;  // sorted by rva
};

}  // namespace testsupport
