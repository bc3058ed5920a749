#include "registry_text.h"

#include <cstring>

namespace update {

bool RegistryText(unsigned long type, const void* data, size_t bytes, std::wstring& out) {
    if (type != kRegSz || bytes > kRegTextUnits * sizeof(wchar_t) || (bytes != 0 && !data)) return false;
    // A registry value is a run of bytes: copied into units, which need not be aligned.
    wchar_t units[kRegTextUnits];
    const size_t count = bytes / sizeof(wchar_t);
    if (count != 0) std::memcpy(units, data, count * sizeof(wchar_t));
    for (size_t i = 0; i < count; ++i)
        if (units[i] == L'\0') {
            out.assign(units, i);
            return true;
        }
    return false;
}

}  // namespace update
