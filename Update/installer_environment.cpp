#include "installer_environment.h"

namespace update {

namespace {
wchar_t Lower(wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c; }

// True when `entry` sets the variable `name` (compared without regard to letter case).
bool Sets(std::wstring_view entry, std::wstring_view name) {
    if (entry.size() <= name.size() || entry[name.size()] != L'=') return false;
    for (size_t i = 0; i < name.size(); ++i)
        if (Lower(entry[i]) != Lower(name[i])) return false;
    return true;
}

// "=X:=..." : the current folder of drive X.
bool IsDriveFolder(std::wstring_view entry) {
    return entry.size() >= 4 && entry[0] == L'=' && entry[2] == L':' && entry[3] == L'=' &&
           ((entry[1] >= L'A' && entry[1] <= L'Z') || (entry[1] >= L'a' && entry[1] <= L'z'));
}
}  // namespace

std::wstring InstallerEnvironment(const wchar_t* block, std::wstring_view tempFolder) {
    std::wstring out;
    bool temp = false, tmp = false;
    auto add = [&out](std::wstring_view name, std::wstring_view value) {
        out.append(name).append(1, L'=').append(value).push_back(L'\0');
    };
    for (const wchar_t* p = block; p && *p;) {
        const std::wstring_view entry(p);
        p += entry.size() + 1;
        if (IsDriveFolder(entry)) continue;
        if (Sets(entry, L"TEMP") || Sets(entry, L"TMP")) {
            // Once each, in the place the first one had.
            bool& done = Sets(entry, L"TEMP") ? temp : tmp;
            if (!done) add(entry.substr(0, entry.find(L'=', 1)), tempFolder);
            done = true;
            continue;
        }
        out.append(entry).push_back(L'\0');
    }
    if (!temp) add(L"TEMP", tempFolder);
    if (!tmp) add(L"TMP", tempFolder);
    out.push_back(L'\0');
    return out;
}

}  // namespace update
