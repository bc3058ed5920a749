#pragma once
// DownloadFile: the installer over HTTPS from an allowed host into a local file,
// moving the progress control as it goes. It shows nothing itself: a failure comes
// back to the install flow, which tells the user.

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include <windows.h>

#include "failure_text.h"
#include "update_settings.h"

namespace update {

// What stopped a download, and the message that says so.
struct DownloadFailure {
    DownloadStep step = DownloadStep::HostRefused;
    std::wstring text;
};

// What a failed download still holds (download.cpp).
struct DownloadLeftovers;

// DownloadFile's answer. A failed download still holds the WinHTTP handles it had open
// and lets go of them only when the result is destroyed: the caller reports the failure
// first, then removes the partial file (the file is the caller's), then the handles close.
class DownloadResult {
public:
    DownloadResult();  // a download that ran to its end
    DownloadResult(DownloadFailure failure, std::unique_ptr<DownloadLeftovers> leftovers);
    DownloadResult(DownloadResult&&) noexcept;
    DownloadResult& operator=(DownloadResult&&) = delete;
    ~DownloadResult();

    bool ok() const { return !m_failed; }
    // Only after a failure.
    const DownloadFailure& failure() const { return m_failure; }

private:
    bool m_failed = false;
    DownloadFailure m_failure;
    std::unique_ptr<DownloadLeftovers> m_leftovers;
};

// Creates the file a download writes into, once the answer has come (the download's
// CreateFile step): its handle, open for writing, which the caller keeps and closes; or
// null, with the thread's last error saying why.
using DownloadTarget = std::function<HANDLE()>;

// GETs `urlPath` (the installer's path on the host) from `host` (connecting to the name
// the allow-list checked) into the file `target` creates, with the progress protocol on
// `progress`. Succeeds only when the answer was 200, every read and write succeeded, as
// many bytes arrived as the answer announced (when it announced a length), and no more
// than `maxBytes`: a longer announced length is refused before the file is created, a
// body that grows past it stops the download. Once `cancel` (when given) is set, the
// download stops after the block it is reading (step Cancelled).
DownloadResult DownloadFile(std::wstring host, std::wstring urlPath, const DownloadTarget& target, HWND progress,
                            const std::atomic<bool>* cancel = nullptr,
                            unsigned long long maxBytes = settings::kMaxInstallerBytes);

}  // namespace update
