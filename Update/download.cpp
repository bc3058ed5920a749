// DownloadFile: the installer over HTTPS from an allowed host into a local file,
// moving the progress control as it goes.

#include "download.h"

#include <windows.h>

#include <commctrl.h>

#include <cwchar>
#include <utility>

#include "host_policy.h"
#include "update_job.h"
#include "wincore/unique_resource.h"
#include "wincore/winhttp.h"

namespace update {

// The download's open WinHTTP handles. Destroyed after a failure (once the caller has
// reported it and removed the partial file), it closes the request, the connection and
// the root handle, in that order.
struct DownloadLeftovers {
    // Declared in reverse closing order: request, connection, root handle.
    wincore::UniqueHInternet session, connect, request;
};

DownloadResult::DownloadResult() = default;
DownloadResult::DownloadResult(DownloadFailure failure, std::unique_ptr<DownloadLeftovers> leftovers)
    : m_failed(true), m_failure(std::move(failure)), m_leftovers(std::move(leftovers)) {}
DownloadResult::DownloadResult(DownloadResult&&) noexcept = default;
DownloadResult::~DownloadResult() = default;

namespace {
// The answer's status code; 0 when it cannot be read.
DWORD StatusOf(HINTERNET request) {
    DWORD status = 0, size = sizeof(status);
    if (!::WinHttpQueryHeaders(request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                               WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX))
        return 0;
    return status;
}

// True for a 3xx answer that names where to go, with that place in `location`.
bool IsRedirect(HINTERNET request, DWORD status, std::wstring& location) {
    if (status != 301 && status != 302 && status != 303 && status != 307 && status != 308) return false;
    DWORD size = 0;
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

// The announced content length: true with its value when the answer names one made of
// decimal digits only.
bool AnnouncedLength(HINTERNET request, unsigned long long& length) {
    wchar_t text[32] = {};
    DWORD size = sizeof(text);
    if (!::WinHttpQueryHeaders(request, WINHTTP_QUERY_CONTENT_LENGTH, WINHTTP_HEADER_NAME_BY_INDEX, text, &size,
                               WINHTTP_NO_HEADER_INDEX))
        return false;
    unsigned long long value = 0;
    const wchar_t* p = text;
    for (; *p >= L'0' && *p <= L'9'; ++p) {
        if (value > (~0ull - 9) / 10) return false;
        value = value * 10 + static_cast<unsigned>(*p - L'0');
    }
    if (p == text || *p != L'\0') return false;
    length = value;
    return true;
}

}  // namespace

DownloadResult DownloadFile(std::wstring host, std::wstring urlPath, const DownloadTarget& target, HWND progress,
                            const std::atomic<bool>* cancel, unsigned long long maxBytes) {
    // The bar starts from 0 on every call, also when the host is then refused.
    ::SendMessageW(progress, PBM_SETRANGE, 0, MAKELPARAM(0, 100));
    ::SendMessageW(progress, PBM_SETPOS, 0, 0);

    if (!IsHostAllowedByBuild(host))
        return DownloadResult({DownloadStep::HostRefused, DownloadFailureText(DownloadStep::HostRefused, 0, host)},
                              nullptr);  // no file touched, nothing open
    // The connection goes to the very name that passed, not to the text around it.
    host = CanonicalUpdateHost(host);
    urlPath = NormalizeUrlPath(std::move(urlPath));

    auto held = std::make_unique<DownloadLeftovers>();
    // The failure's message names the code of the step that failed.
    auto fail = [&](DownloadStep step, DWORD error = ::GetLastError()) {
        return DownloadResult({step, DownloadFailureText(step, error, {})}, std::move(held));
    };
    auto refuseHost = [&](const std::wstring& named) {
        return DownloadResult({DownloadStep::HostRefused, DownloadFailureText(DownloadStep::HostRefused, 0, named)},
                              std::move(held));
    };

    held->session.reset(::WinHttpOpen(L"DownloadFile", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                                      WINHTTP_NO_PROXY_BYPASS, 0));
    if (!held->session) return fail(DownloadStep::Open);

    // WinHTTP would follow a redirect to any host on its own. Redirects are followed
    // here instead, each one only to a host that passes the same allow-list, over
    // HTTPS on port 443, and at most kMaxRedirects of them.
    constexpr int kMaxRedirects = 10;
    DWORD status = 0;
    for (int hops = 0;; ++hops) {
        held->connect.reset(::WinHttpConnect(held->session.get(), host.c_str(), INTERNET_DEFAULT_HTTPS_PORT, 0));
        if (!held->connect) return fail(DownloadStep::Connect);
        held->request.reset(::WinHttpOpenRequest(held->connect.get(), L"GET", urlPath.c_str(), nullptr,
                                                 WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                                                 WINHTTP_FLAG_SECURE));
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

        status = StatusOf(request);
        std::wstring location;
        if (!IsRedirect(request, status, location)) break;
        RedirectTarget next;
        if (!ResolveRedirect(host, urlPath, location, next)) return refuseHost(location);
        if (!IsHostAllowedByBuild(next.host)) return refuseHost(next.host);
        // The host is allowed, but not the way to reach it.
        if (next.scheme != L"https" || next.port != INTERNET_DEFAULT_HTTPS_PORT) return refuseHost(location);
        if (hops == kMaxRedirects) return fail(DownloadStep::Receive, ERROR_WINHTTP_REDIRECT_FAILED);
        host = CanonicalUpdateHost(next.host);
        urlPath = next.path;
        held->request.reset();
        held->connect.reset();
    }
    // Only the installer itself is the file: an error page (404, 500, ...) is a failed
    // download, not an installer for the proofs to refuse.
    if (status != 200) return fail(DownloadStep::Status, status);

    // The total from the content length; 0 when the answer gives none.
    const HINTERNET request = held->request.get();
    unsigned long long announced = 0;
    const bool hasLength = AnnouncedLength(request, announced);
    const DWORD total = announced > 0xFFFFFFFFull ? 0xFFFFFFFFul : static_cast<DWORD>(announced);
    auto tooLarge = [&](unsigned long long length) {
        return DownloadResult({DownloadStep::TooLarge, OversizeText(length, maxBytes)}, std::move(held));
    };
    // Nothing is written for an installer larger than any this build takes.
    if (hasLength && announced > maxBytes) return tooLarge(announced);

    const HANDLE file = target();
    if (!file || file == INVALID_HANDLE_VALUE) return fail(DownloadStep::CreateFile);

    BYTE buffer[4096];
    unsigned long long received = 0;
    for (;;) {
        if (cancel && cancel->load()) return DownloadResult({DownloadStep::Cancelled, {}}, std::move(held));
        DWORD available = 0;
        if (!::WinHttpQueryDataAvailable(request, &available)) return fail(DownloadStep::QueryData);
        if (available == 0) break;  // the end of the body
        DWORD got = 0;
        if (!::WinHttpReadData(request, buffer, available < sizeof(buffer) ? available : sizeof(buffer), &got))
            return fail(DownloadStep::Read);
        // A body that does not end (none announced, or more than announced) stops at the
        // limit, before a byte past it is written.
        if (got > maxBytes - received) return tooLarge(0);
        DWORD written = 0;
        if (!::WriteFile(file, buffer, got, &written, nullptr)) return fail(DownloadStep::Write);
        if (written != got) return fail(DownloadStep::Write, ERROR_DISK_FULL);
        received += got;
        if (total != 0) {
            const int percent = DownloadPercent(received, total);
            if (percent > static_cast<int>(::SendMessageW(progress, PBM_GETPOS, 0, 0)))
                ::SendMessageW(progress, PBM_SETPOS, static_cast<WPARAM>(percent), 0);
        }
    }
    // A connection that ended early (or a server that sent more than it said) left
    // another file than the one announced.
    if (hasLength && received != announced)
        return DownloadResult({DownloadStep::Receive, IncompleteDownloadText(received, announced)}, std::move(held));
    // The file is complete: the handles close (request, connection, root handle).
    held.reset();
    return DownloadResult();
}

}  // namespace update
