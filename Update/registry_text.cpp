#include "registry_text.h"

#include <cstring>

namespace update {

bool RegistryText(unsigned long type, const void* data, size_t bytes, std::wstring& out) {
    if (type != kRegSz || bytes > kRegTextUnits * sizeof(wchar_t) || bytes % sizeof(wchar_t) != 0 ||
        (bytes != 0 && !data))
        return false;
    // A registry value is a run of bytes: copied into units, which need not be aligned.
    wchar_t units[kRegTextUnits];
    const size_t count = bytes / sizeof(wchar_t);
    if (count != 0) std::memcpy(units, data, count * sizeof(wchar_t));
    size_t length = 0;
    while (length < count && units[length] != L'\0') ++length;
    // Stored without its zero, the text must leave room for one in the buffer.
    if (length == count && count == kRegTextUnits) return false;
    out.assign(units, length);
    return true;
}

}  // namespace update
