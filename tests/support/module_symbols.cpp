#include "testsupport/module_symbols.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace testsupport {
namespace {

#pragma pack(push, 1)
struct CoffSymbol {
    union {
        char short_name[8];
        struct {
            std::uint32_t zeroes;
            std::uint32_t offset;
        } long_name;
    } name;
    std::uint32_t value;
    std::int16_t section;
    std::uint16_t type;
    std::uint8_t storage_class;
    std::uint8_t aux_count;
};
#pragma pack(pop)
static_assert(sizeof(CoffSymbol) == 18);

std::string Demangled(const std::string& name) {
    int status = 0;
    char* text = abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status);
    if (status != 0 || !text) return name;
    std::string out(text);
    std::free(text);
    return out;
}

}  // namespace

ModuleSymbols::ModuleSymbols(HMODULE module) : m_base(reinterpret_cast<ULONG_PTR>(module)) {
    wchar_t path[MAX_PATH] = {};
    if (!::GetModuleFileNameW(module, path, MAX_PATH)) return;
    std::ifstream in(path, std::ios::binary);
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (file.size() < sizeof(IMAGE_DOS_HEADER)) return;
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(file.data());
    if (static_cast<std::size_t>(dos->e_lfanew) + sizeof(IMAGE_NT_HEADERS) > file.size()) return;
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(file.data() + dos->e_lfanew);
    const IMAGE_FILE_HEADER& header = nt->FileHeader;
    const std::size_t table = header.PointerToSymbolTable, count = header.NumberOfSymbols;
    if (table == 0 || count == 0 || table + count * sizeof(CoffSymbol) + 4 > file.size()) return;
    const char* strings = file.data() + table + count * sizeof(CoffSymbol);
    const std::size_t strings_size = file.size() - (strings - file.data());
    const IMAGE_SECTION_HEADER* sections = IMAGE_FIRST_SECTION(nt);
    // 32-bit C names carry the leading underscore of the i386 convention.
    const bool underscored = header.Machine == IMAGE_FILE_MACHINE_I386;

    std::string source;  // the object file the symbols that follow came from
    for (std::size_t i = 0; i < count; ++i) {
        CoffSymbol s;
        std::memcpy(&s, file.data() + table + i * sizeof s, sizeof s);
        constexpr std::uint8_t kFileRecord = 103;  // IMAGE_SYM_CLASS_FILE: the name is in the auxiliary records
        if (s.storage_class == kFileRecord && s.aux_count > 0 && i + 1 < count) {
            const char* name = file.data() + table + (i + 1) * sizeof s;
            source.assign(name, strnlen(name, s.aux_count * sizeof s));
        }
        i += s.aux_count;
        constexpr std::uint16_t kFunction = 0x20;
        if ((s.type & 0xF0) != kFunction || s.section <= 0 || s.section > header.NumberOfSections) continue;
        std::string name;
        if (s.name.long_name.zeroes == 0) {
            if (s.name.long_name.offset >= strings_size) continue;
            name = strings + s.name.long_name.offset;
        } else {
            name.assign(s.name.short_name, strnlen(s.name.short_name, 8));
        }
        if (underscored && !name.empty() && name[0] == '_') name.erase(0, 1);
        m_functions.push_back({sections[s.section - 1].VirtualAddress + s.value, std::move(name), source});
    }
    std::sort(m_functions.begin(), m_functions.end(),
              [](const Function& a, const Function& b) { return a.rva < b.rva; });
}

const ModuleSymbols::Function* ModuleSymbols::At(const void* address) const {
    const auto at = reinterpret_cast<ULONG_PTR>(address);
    if (m_functions.empty() || at < m_base) return nullptr;
    const auto rva = static_cast<std::uint32_t>(at - m_base);
    auto it = std::upper_bound(m_functions.begin(), m_functions.end(), rva,
                               [](std::uint32_t r, const Function& f) { return r < f.rva; });
    return it == m_functions.begin() ? nullptr : &*--it;
}

std::string ModuleSymbols::FunctionAt(const void* address) const {
    const Function* f = At(address);
    return f ? Demangled(f->name) : std::string();
}

std::string ModuleSymbols::SourceFileAt(const void* address) const {
    const Function* f = At(address);
    return f ? f->file : std::string();
}

}  // namespace testsupport
