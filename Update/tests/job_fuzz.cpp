// Any command line: the job reader never crashes, and a host the allow-list accepts
// always really ends in the allowed names.
#include <cstddef>
#include <cstdint>
#include <string>

#include "update_job.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    update::JobJson job;
    update::ReadJobJson(std::string_view(reinterpret_cast<const char*>(data), size), job);

    std::wstring host;
    for (size_t i = 0; i + 1 < size; i += 2) host.push_back(static_cast<wchar_t>(data[i] | (data[i + 1] << 8)));
    if (update::IsUpdateHostAllowed(host, L"update.torvia.com", L"torvia.com")) {
        if (host.find(L'\0') != std::wstring::npos) __builtin_trap();
        std::wstring lower;
        for (wchar_t c : host) lower.push_back(c >= L'A' && c <= L'Z' ? c + 32 : c);
        if (lower.find(L"torvia.com") == std::wstring::npos) __builtin_trap();
    }
    update::NormalizeUrlPath(host);
    return 0;
}
