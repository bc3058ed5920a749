// The failure texts of the download and the proofs, exactly as the user has always
// seen them.

#include "failure_text.h"

#include <cwchar>

namespace update {

namespace {
// The format of each step that names a system error code.
const wchar_t* ErrorFormat(DownloadStep step) {
    switch (step) {
    case DownloadStep::Open: return L"WinHttpOpen failed (0x%.8X)\n";
    case DownloadStep::Connect: return L"WinHttpConnect failed (0x%.8X)\n";
    case DownloadStep::OpenRequest: return L"WinHttpOpenRequest failed (0x%.8X)\n";
    case DownloadStep::Send: return L"WinHttpSendRequest failed (0x%.8X)\n";
    case DownloadStep::Receive: return L"WinHttpReceiveResponse failed (0x%.8X)\n";
    case DownloadStep::CreateFile: return L"CreateFile failed (0x%.8X)\n";
    case DownloadStep::HostRefused: break;
    }
    return nullptr;
}
}  // namespace

std::wstring DownloadFailureText(DownloadStep step, unsigned error, std::wstring_view refused) {
    const wchar_t* format = ErrorFormat(step);
    if (!format) return L"Update host not allowed: " + std::wstring(refused);
    wchar_t text[64];
    std::swprintf(text, sizeof(text) / sizeof(text[0]), format, error);
    return text;
}

const wchar_t* ProofFailureText(ProofFailure failure, ProofRound round) {
    const bool again = round == ProofRound::BeforeStart;
    if (failure == ProofFailure::Digest) return again ? L"md5 re-check failed, file deleted" : L"md5 mismatch, file deleted";
    return again ? L"Installer signature re-check failed, file deleted"
                 : L"Installer signature verification failed, file deleted";
}

}  // namespace update
