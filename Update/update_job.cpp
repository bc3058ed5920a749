#include "update_job.h"

#include <cwctype>

#include <json/json.h>

namespace update {
namespace {

std::string TextOf(const Json::Value& v) {
    switch (v.type()) {
    case Json::stringValue:
        return v.asString();
    case Json::booleanValue:
        return v.asBool() ? "true" : "false";
    default:
        return {};  // null, numbers, arrays, objects
    }
}

bool TruthOf(const Json::Value& v) {
    switch (v.type()) {
    case Json::booleanValue:
        return v.asBool();
    case Json::intValue:
        return v.asInt64() != 0;
    case Json::uintValue:
        return v.asUInt64() != 0;
    case Json::realValue:
        return v.asDouble() != 0.0;
    case Json::stringValue: {
        const char* b = nullptr;
        const char* e = nullptr;
        return v.getString(&b, &e) && e != b;
    }
    case Json::arrayValue:
    case Json::objectValue:
        return v.size() != 0;
    default:
        return false;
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
    if (!root.isObject()) return false;
    out.url = TextOf(root["url"]);
    out.host = TextOf(root["host"]);
    out.version = TextOf(root["version"]);
    out.pwd = TextOf(root["pwd"]);
    out.md5 = TextOf(root["md5"]);
    out.isUpdate = TruthOf(root["isUpdate"]);
    return true;
}

bool IsUpdateHostAllowed(std::wstring_view host, std::wstring_view defaultHost, std::wstring_view domain) {
    if (host.find(L'\0') != std::wstring_view::npos) return false;
    size_t b = 0, e = host.size();
    while (b < e && std::iswspace(static_cast<wint_t>(host[b]))) ++b;
    while (e > b && std::iswspace(static_cast<wint_t>(host[e - 1]))) --e;
    std::wstring h(host.substr(b, e - b));
    for (auto& c : h) c = LowerAscii(c);
    if (h.empty()) return false;
    if (h == defaultHost) return true;
    if (h == domain) return true;
    if (!domain.empty() && h.size() > domain.size() && h.ends_with(domain) &&
        h[h.size() - domain.size() - 1] == L'.')
        return true;
    return false;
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

InstallPlan PlanInstall(const std::wstring& installerPath, bool isUpdate, const std::wstring& installLocation,
                        const std::wstring& pwd, const std::wstring& installDir) {
    InstallPlan plan;
    plan.commandLine = L"\"" + installerPath + L"\"";
    if (isUpdate) {
        plan.commandLine += L" /verysilent";
        if (installLocation.empty()) {
            plan.commandLine += L" /MERGETASKS=\"!desktopicon\"";
            plan.clientDirectory = pwd;
        } else {
            plan.clientDirectory = installLocation;
        }
    } else {
        plan.commandLine += L" /verysilent /DIR=\"" + installDir + L"\"";
        plan.clientDirectory = installDir;
    }
    plan.clientProgram = plan.clientDirectory + L"\\VELA.exe";
    return plan;
}

}  // namespace update
