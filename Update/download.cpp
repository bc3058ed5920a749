// DownloadFile: the installer over HTTPS from an allowed host into a local file,
// moving the progress control as it goes.

#include "download.h"

#include <windows.h>

#include <commctrl.h>

#include <cwchar>
#include <utility>

#include "update_job.h"
#include "update_settings.h"
#include "wincore/unique_resource.h"
#include "wincore/winhttp.h"

// The download's open handles and the target file's name. Destroyed after a failure
// (once the caller has reported it), it closes and deletes the file, then closes the
// request, the connection and the root handle.
struct DownloadLeftovers {
    // Declared in reverse closing order: request, connection, root handle.
    wincore::UniqueHInternet session, connect, request;
    wincore::UniqueHandle file;
    std::wstring filePath;

    ~DownloadLeftovers() {
        file.reset();
        if (!filePath.empty()) ::DeleteFileW(filePath.c_str());
        request.reset();
        connect.reset();
        session.reset();
    }
};

DownloadResult::DownloadResult() = default;
DownloadResult::DownloadResult(DownloadFailure failure, std::unique_ptr<DownloadLeftovers> leftovers)
    : m_failed(true), m_failure(std::move(failure)), m_leftovers(std::move(leftovers)) {}
DownloadResult::DownloadResult(DownloadResult&&) noexcept = default;
DownloadResult::~DownloadResult() = default;

namespace {
// True for a 3xx answer that names where to go, with that place in `location`.
bool IsRedirect(HINTERNET request, std::wstring& location) {
    DWORD status = 0, size = sizeof(status);
    if (!::WinHttpQueryHeaders(request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                               WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX))
        return false;
    if (status != 301 && status != 302 && status != 303 && status != 307 && status != 308) return false;
    size = 0;
    ::WinHttpQueryHeaders(request, WINHTTP_QUERY_LOCATION, WINHTTP_HEADER_NAME_BY_INDEX, WINHTTP_NO_OUTPUT_BUFFER,
                          &size, WINHTTP_NO_HEADER_INDEX);
    if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER || size == 0) return false;
    std::wstring text(size / sizeof(wchar_t) + 1, L'\0');
    DWORD bytes = static_cast<DWORD>(text.size() * sizeof(wchar_t));
    if (!::WinHttpQueryHeaders(request, WINHTTP_QUERY_LOCATION, WINHTTP_HEADER_NAME_BY_INDEX, text.data(), &bytes,
                               WINHTTP_NO_HEADER_INDEX))
        return false;
    text.resize(bytes / sizeof(wchar_t));
    location = text;
    return true;
}

}  // namespace

DownloadResult DownloadFile(std::wstring host, std::wstring path, std::wstring filePath, HWND progress) {
    using update::DownloadStep;
    // The bar starts from 0 on every call, also when the host is then refused.
    ::SendMessageW(progress, PBM_SETRANGE, 0, MAKELPARAM(0, 100));
    ::SendMessageW(progress, PBM_SETPOS, 0, 0);

    if (!update::IsUpdateHostAllowed(host, update::settings::kDefaultUpdateHost,
                                     update::settings::kAllowedUpdateDomain))
        return DownloadResult({DownloadStep::HostRefused, update::DownloadFailureText(DownloadStep::HostRefused, 0, host)},
                              nullptr);  // no file touched, nothing open
    path = update::NormalizeUrlPath(std::move(path));

    auto held = std::make_unique<DownloadLeftovers>();
    held->filePath = std::move(filePath);
    // The failure's message names the system error code of the step that failed.
    auto fail = [&](DownloadStep step, DWORD error = ::GetLastError()) {
        return DownloadResult({step, update::DownloadFailureText(step, error, {})}, std::move(held));
    };
    auto refuseHost = [&](const std::wstring& named) {
        return DownloadResult({DownloadStep::HostRefused, update::DownloadFailureText(DownloadStep::HostRefused, 0, named)},
                              std::move(held));
    };

    held->session.reset(::WinHttpOpen(L"DownloadFile", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                                      WINHTTP_NO_PROXY_BYPASS, 0));
    if (!held->session) return fail(DownloadStep::Open);

    // WinHTTP would follow a redirect to any host on its own. Redirects are followed
    // here instead, each one only to a host that passes the same allow-list, over
    // HTTPS on port 443, and at most kMaxRedirects of them.
    constexpr int kMaxRedirects = 10;
    for (int hops = 0;; ++hops) {
        held->connect.reset(::WinHttpConnect(held->session.get(), host.c_str(), INTERNET_DEFAULT_HTTPS_PORT, 0));
        if (!held->connect) return fail(DownloadStep::Connect);
        held->request.reset(::WinHttpOpenRequest(held->connect.get(), L"GET", path.c_str(), nullptr, WINHTTP_NO_REFERER,
                                                 WINHTTP_DEFAULT_ACCEPT_TYPES, WINHTTP_FLAG_SECURE));
        if (!held->request) return fail(DownloadStep::OpenRequest);
        const HINTERNET request = held->request.get();
        DWORD policy = WINHTTP_OPTION_REDIRECT_POLICY_NEVER;
        DWORD disable = WINHTTP_DISABLE_REDIRECTS;
        const BOOL policySet = ::WinHttpSetOption(request, WINHTTP_OPTION_REDIRECT_POLICY, &policy, sizeof(policy));
        const BOOL disabled = ::WinHttpSetOption(request, WINHTTP_OPTION_DISABLE_FEATURE, &disable, sizeof(disable));
        if (!policySet && !disabled) return fail(DownloadStep::OpenRequest);
        if (!::WinHttpSendRequest(request, WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0, 0))
            return fail(DownloadStep::Send);
        if (!::WinHttpReceiveResponse(request, nullptr)) return fail(DownloadStep::Receive);

        std::wstring location;
        if (!IsRedirect(request, location)) break;
        update::RedirectTarget target;
        if (!update::ResolveRedirect(host, path, location, target)) return refuseHost(location);
        if (!update::IsUpdateHostAllowed(target.host, update::settings::kDefaultUpdateHost,
                                         update::settings::kAllowedUpdateDomain))
            return refuseHost(target.host);
        // The host is allowed, but not the way to reach it.
        if (target.scheme != L"https" || target.port != INTERNET_DEFAULT_HTTPS_PORT) return refuseHost(location);
        if (hops == kMaxRedirects) return fail(DownloadStep::Receive, ERROR_WINHTTP_REDIRECT_FAILED);
        host = target.host;
        path = target.path;
        held->request.reset();
        held->connect.reset();
    }

    // The total from the content length; 0 when the response gives none. The status
    // code is not examined: the body is the file, and the proofs judge it later.
    const HINTERNET request = held->request.get();
    wchar_t lengthText[32] = {};
    DWORD lengthSize = sizeof(lengthText);
    DWORD total = 0;
    if (::WinHttpQueryHeaders(request, WINHTTP_QUERY_CONTENT_LENGTH, WINHTTP_HEADER_NAME_BY_INDEX, lengthText,
                              &lengthSize, WINHTTP_NO_HEADER_INDEX))
        total = static_cast<DWORD>(std::wcstoul(lengthText, nullptr, 10));

    held->file.reset(::CreateFileW(held->filePath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!held->file) return fail(DownloadStep::CreateFile);

    BYTE buffer[4096];
    unsigned long long received = 0;
    DWORD available = 0;
    while (::WinHttpQueryDataAvailable(request, &available) && available != 0) {
        DWORD got = 0;
        ::WinHttpReadData(request, buffer, available < sizeof(buffer) ? available : sizeof(buffer), &got);
        DWORD written = 0;
        ::WriteFile(held->file.get(), buffer, got, &written, nullptr);
        received += got;
        if (total != 0) {
            const int percent = update::DownloadPercent(received, total);
            if (percent > static_cast<int>(::SendMessageW(progress, PBM_GETPOS, 0, 0)))
                ::SendMessageW(progress, PBM_SETPOS, static_cast<WPARAM>(percent), 0);
        }
        available = 0;
    }
    // The file is complete: it stays, and the handles close (file, request, connection,
    // root handle).
    held->file.reset();
    held->filePath.clear();
    held.reset();
    return DownloadResult();
}
