#include "update_job.h"

#include <cwctype>

#include <json/json.h>

#include "install_dir.h"

namespace update {
namespace {

std::string TextOf(const Json::Value& v) {
    switch (v.type()) {
    case Json::stringValue: return v.asString();
    case Json::booleanValue: return v.asBool() ? "true" : "false";
    default: return {};  // null, numbers, arrays, objects
    }
}

bool TruthOf(const Json::Value& v) {
    switch (v.type()) {
    case Json::booleanValue: return v.asBool();
    case Json::intValue: return v.asInt64() != 0;
    case Json::uintValue: return v.asUInt64() != 0;
    case Json::realValue: return v.asDouble() != 0.0;
    case Json::stringValue: {
        const char* b = nullptr;
        const char* e = nullptr;
        return v.getString(&b, &e) && e != b;
    }
    case Json::arrayValue:
    case Json::objectValue: return v.size() != 0;
    default: return false;
    }
}

wchar_t LowerAscii(wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c; }

}  // namespace

bool ReadJobJson(std::string_view utf8, JobJson& out) {
    Json::Value root;
    try {
        Json::Reader reader(Json::Features::all());
        if (!reader.parse(utf8.data(), utf8.data() + utf8.size(), root, false)) return false;
    } catch (const std::exception&) {
        return false;  // the reader throws past 1000 levels of nesting
    }
    if (!root.isObject() && !root.isNull()) return false;
    out.url = TextOf(root["url"]);
    out.host = TextOf(root["host"]);
    out.version = TextOf(root["version"]);
    out.pwd = TextOf(root["pwd"]);
    out.md5 = TextOf(root["md5"]);
    out.isUpdate = TruthOf(root["isUpdate"]);
    return true;
}

std::wstring CanonicalUpdateHost(std::wstring_view host) {
    size_t b = 0, e = host.size();
    while (b < e && std::iswspace(static_cast<wint_t>(host[b]))) ++b;
    while (e > b && std::iswspace(static_cast<wint_t>(host[e - 1]))) --e;
    std::wstring h(host.substr(b, e - b));
    for (auto& c : h) c = LowerAscii(c);
    return h;
}

bool IsUpdateHostAllowed(std::wstring_view host, std::wstring_view defaultHost, std::wstring_view domain) {
    const std::wstring h = CanonicalUpdateHost(host);
    if (h.empty()) return false;
    for (wchar_t c : h)
        if (!((c >= L'a' && c <= L'z') || (c >= L'0' && c <= L'9') || c == L'-' || c == L'.')) return false;
    if (h == defaultHost) return true;
    if (h == domain) return true;
    if (!domain.empty() && h.size() > domain.size() && h.ends_with(domain) && h[h.size() - domain.size() - 1] == L'.')
        return true;
    return false;
}

bool ResolveRedirect(std::wstring_view currentHost, std::wstring_view currentPath, std::wstring_view location,
                     RedirectTarget& out) {
    size_t b = 0, e = location.size();
    while (b < e && std::iswspace(static_cast<wint_t>(location[b]))) ++b;
    while (e > b && std::iswspace(static_cast<wint_t>(location[e - 1]))) --e;
    std::wstring_view loc = location.substr(b, e - b);
    if (const size_t hash = loc.find(L'#'); hash != std::wstring_view::npos) loc = loc.substr(0, hash);
    if (loc.empty()) return false;

    RedirectTarget t;
    t.scheme = L"https";
    std::wstring_view rest;  // "//authority/path" when the location names a host
    const size_t colon = loc.find(L':');
    const size_t firstSep = loc.find_first_of(L"/?");
    if (colon != std::wstring_view::npos && (firstSep == std::wstring_view::npos || colon < firstSep)) {
        t.scheme.clear();
        for (wchar_t c : loc.substr(0, colon)) t.scheme.push_back(LowerAscii(c));
        rest = loc.substr(colon + 1);
        if (rest.substr(0, 2) != L"//") return false;
    } else if (loc.substr(0, 2) == L"//") {
        rest = loc;
    }
    if (!rest.empty()) {
        rest.remove_prefix(2);
        const size_t end = rest.find_first_of(L"/?");
        std::wstring_view authority = rest.substr(0, end);
        std::wstring_view path = end == std::wstring_view::npos ? std::wstring_view() : rest.substr(end);
        // A port: the digits after the last colon outside brackets.
        const size_t portColon = authority.rfind(L':');
        const size_t bracket = authority.rfind(L']');
        if (portColon != std::wstring_view::npos && (bracket == std::wstring_view::npos || portColon > bracket)) {
            std::wstring_view digits = authority.substr(portColon + 1);
            if (digits.empty() || digits.size() > 5) return false;
            unsigned port = 0;
            for (wchar_t c : digits) {
                if (c < L'0' || c > L'9') return false;
                port = port * 10 + static_cast<unsigned>(c - L'0');
            }
            if (port == 0 || port > 65535) return false;
            t.port = port;
            authority = authority.substr(0, portColon);
        }
        if (authority.empty()) return false;
        t.host.assign(authority);
        t.path.assign(path.empty() ? std::wstring_view(L"/") : path);
        if (t.path[0] == L'?') t.path.insert(t.path.begin(), L'/');
    } else {
        t.host.assign(currentHost);
        if (loc[0] == L'/') {
            t.path.assign(loc);
        } else {
            std::wstring base(currentPath.substr(0, currentPath.find(L'?')));
            const size_t slash = base.rfind(L'/');
            base = slash == std::wstring::npos ? std::wstring(L"/") : base.substr(0, slash + 1);
            t.path = base + std::wstring(loc);
        }
    }
    out = std::move(t);
    return true;
}

int DownloadPercent(unsigned long long received, unsigned long total) {
    if (total == 0) return 0;
    const unsigned long long percent = received / total >= 100 ? 100 : received * 100 / total;
    return static_cast<int>(percent > 100 ? 100 : percent);
}

std::wstring NormalizeUrlPath(std::wstring path) {
    for (auto& c : path)
        if (c == L'\\') c = L'/';
    if (!path.empty() && path[0] != L'/') path.insert(path.begin(), L'/');
    return path;
}

bool Md5Matches(std::wstring_view computed, std::wstring_view expected) {
    if (computed.size() != expected.size()) return false;
    for (size_t i = 0; i < computed.size(); ++i)
        if (LowerAscii(computed[i]) != LowerAscii(expected[i])) return false;
    return true;
}

std::wstring InstallDirFromBox(const std::wstring& boxText) { return boxText + L"\\VELA"; }

bool InstallBoxTextIsSafe(std::wstring_view boxText) { return boxText.find(L'"') == std::wstring_view::npos; }

std::wstring InstallerCommandLine(const std::wstring& installerPath, bool isUpdate, const std::wstring& installLocation,
                                  const std::wstring& installDir) {
    std::wstring line = L"\"" + installerPath + L"\" /verysilent";
    if (!isUpdate)
        line += L" /DIR=\"" + installDir + L"\"";
    else if (installLocation.empty())
        line += L" /MERGETASKS=\"!desktopicon\"";
    return line + L" /NORESTART";
}

std::wstring ClientDirectory(bool isUpdate, const std::wstring& recordedLocation, const std::wstring& installDir) {
    const std::wstring& dir = isUpdate ? recordedLocation : installDir;
    return IsFullyQualifiedFolder(dir) ? dir : std::wstring();
}

std::wstring ClientProgram(const std::wstring& clientDirectory) { return clientDirectory + L"\\VELA.exe"; }

}  // namespace update
