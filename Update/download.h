#pragma once
// DownloadFile: the installer over HTTPS from an allowed host into a local file,
// moving the progress control as it goes. It shows nothing itself: a failure comes
// back to the install flow, which tells the user.

#include <memory>
#include <string>

#include <windows.h>

#include "failure_text.h"

// What stopped a download, and the message that says so.
struct DownloadFailure {
    update::DownloadStep step = update::DownloadStep::HostRefused;
    std::wstring text;
};

// What a failed download still holds (download.cpp).
struct DownloadLeftovers;

// DownloadFile's answer. A failed download still holds what it had open (the target
// file's name, the WinHTTP handles) and lets go of it only when the result is
// destroyed: the caller reports the failure first, then the partial file is deleted
// and the handles closed, in that order.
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

// GETs `path` from `host` into `filePath`, with the progress protocol on `progress`.
DownloadResult DownloadFile(std::wstring host, std::wstring path, std::wstring filePath, HWND progress);
