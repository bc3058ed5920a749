// Any command line: the job reader never crashes; a host the allow-list accepts is,
// once trimmed and lower-cased, the default host, the domain, or a name ending in "."
// plus the domain, made of letters, digits, hyphens and dots only, and that name is the
// one connected to; redirects resolve without crashing.
#include <cstddef>
#include <cstdint>
#include <cwctype>
#include <string>

#include "update_job.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    update::JobJson job;
    update::ReadJobJson(std::string_view(reinterpret_cast<const char*>(data), size), job);

    std::wstring host;
    for (size_t i = 0; i + 1 < size; i += 2) host.push_back(static_cast<wchar_t>(data[i] | (data[i + 1] << 8)));
    if (update::IsUpdateHostAllowed(host, L"update.torvia.com", L"torvia.com")) {
        size_t b = 0, e = host.size();
        while (b < e && std::iswspace(static_cast<wint_t>(host[b]))) ++b;
        while (e > b && std::iswspace(static_cast<wint_t>(host[e - 1]))) --e;
        std::wstring h;
        for (wchar_t c : host.substr(b, e - b)) h.push_back(c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c + 32) : c);
        for (wchar_t c : h)
            if (!((c >= L'a' && c <= L'z') || (c >= L'0' && c <= L'9') || c == L'-' || c == L'.')) __builtin_trap();
        const std::wstring domain = L"torvia.com", dotted = L".torvia.com";
        const bool below = h.size() >= dotted.size() && h.compare(h.size() - dotted.size(), dotted.size(), dotted) == 0;
        if (!(h == L"update.torvia.com" || h == domain || below)) __builtin_trap();
        if (update::CanonicalUpdateHost(host) != h) __builtin_trap();
    }
    update::NormalizeUrlPath(host);
    update::RedirectTarget target;
    update::ResolveRedirect(L"update.torvia.com", L"/vela/client/vela.exe", host, target);
    return 0;
}
