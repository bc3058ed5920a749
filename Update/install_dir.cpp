#include "install_dir.h"

namespace update {

namespace {
bool IsDriveLetter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }

// The length of the root of a fully qualified path ("X:\" = 3; "\\server\share" up to
// the share's end), or 0 when it has none.
size_t RootLength(std::wstring_view p) {
    if (p.size() >= 3 && IsDriveLetter(p[0]) && p[1] == L':' && p[2] == L'\\') return 3;
    if (p.size() < 5 || p[0] != L'\\' || p[1] != L'\\') return 0;
    const size_t serverEnd = p.find(L'\\', 2);
    if (serverEnd == std::wstring_view::npos || serverEnd == 2) return 0;  // no share, or no server
    const std::wstring_view server = p.substr(2, serverEnd - 2);
    if (server == L"?" || server == L".") return 0;  // a device path, not a server
    const size_t shareEnd = p.find(L'\\', serverEnd + 1);
    const size_t end = shareEnd == std::wstring_view::npos ? p.size() : shareEnd;
    return end > serverEnd + 1 ? end : 0;
}
}  // namespace

bool IsFullyQualifiedFolder(std::wstring_view path) { return RootLength(path) != 0; }

std::wstring QualifiedInstallDir(std::wstring_view boxText) {
    if (boxText.find(L'"') != std::wstring_view::npos) return {};
    std::wstring text(boxText);
    for (auto& c : text)
        if (c == L'/') c = L'\\';
    if (text.size() == 2 && IsDriveLetter(text[0]) && text[1] == L':') text += L'\\';
    return IsFullyQualifiedFolder(text) ? text : std::wstring();
}

std::vector<std::wstring> PathPrefixes(std::wstring_view path) {
    const size_t root = RootLength(path);
    std::vector<std::wstring> out;
    if (root == 0) return out;
    out.emplace_back(path.substr(0, root));
    for (size_t at = root; at < path.size();) {
        if (path[at] == L'\\') {
            ++at;
            continue;
        }
        const size_t end = path.find(L'\\', at);
        at = end == std::wstring_view::npos ? path.size() : end;
        out.emplace_back(path.substr(0, at));
    }
    return out;
}

}  // namespace update
