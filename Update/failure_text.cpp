// The failure texts of the download and the proofs, exactly as the user has always
// seen them, and those of a failed installer and of a client that could not be started.

#include "failure_text.h"

#include <cwchar>

namespace update {

namespace {
// The format of each step that names a code: a system error code, or Status's HTTP status.
const wchar_t* ErrorFormat(DownloadStep step) {
    switch (step) {
    case DownloadStep::Open: return L"WinHttpOpen failed (0x%.8X)\n";
    case DownloadStep::Connect: return L"WinHttpConnect failed (0x%.8X)\n";
    case DownloadStep::OpenRequest: return L"WinHttpOpenRequest failed (0x%.8X)\n";
    case DownloadStep::Send: return L"WinHttpSendRequest failed (0x%.8X)\n";
    case DownloadStep::Receive: return L"WinHttpReceiveResponse failed (0x%.8X)\n";
    case DownloadStep::CreateFile: return L"CreateFile failed (0x%.8X)\n";
    case DownloadStep::Folder: return L"CreateDirectory failed (0x%.8X)\n";
    case DownloadStep::Status: return L"Download failed: HTTP status %u\n";
    case DownloadStep::QueryData: return L"WinHttpQueryDataAvailable failed (0x%.8X)\n";
    case DownloadStep::Read: return L"WinHttpReadData failed (0x%.8X)\n";
    case DownloadStep::Write: return L"WriteFile failed (0x%.8X)\n";
    case DownloadStep::HostRefused:
    case DownloadStep::TooLarge:
    case DownloadStep::Cancelled: break;
    }
    return nullptr;
}
}  // namespace

std::wstring DownloadFailureText(DownloadStep step, unsigned error, std::wstring_view refused) {
    if (step == DownloadStep::Cancelled || step == DownloadStep::TooLarge) return {};
    const wchar_t* format = ErrorFormat(step);
    if (!format) return L"Update host not allowed: " + std::wstring(refused);
    wchar_t text[64];
    std::swprintf(text, sizeof(text) / sizeof(text[0]), format, error);
    return text;
}

std::wstring IncompleteDownloadText(unsigned long long received, unsigned long long announced) {
    wchar_t text[96];
    std::swprintf(text, sizeof(text) / sizeof(text[0]), L"Download incomplete: %llu of %llu bytes\n", received,
                  announced);
    return text;
}

std::wstring OversizeText(unsigned long long announced, unsigned long long limit) {
    wchar_t text[128];
    if (announced != 0)
        std::swprintf(text, sizeof(text) / sizeof(text[0]),
                      L"Download refused: the installer is %llu bytes, more than %llu\n", announced, limit);
    else
        std::swprintf(text, sizeof(text) / sizeof(text[0]), L"Download stopped: more than %llu bytes\n", limit);
    return text;
}

const wchar_t* ProofFailureText(ProofFailure failure, ProofRound round) {
    const bool again = round == ProofRound::BeforeStart;
    if (failure == ProofFailure::Location) return L"Installer path check failed, file deleted";
    if (failure == ProofFailure::Digest)
        return again ? L"md5 re-check failed, file deleted" : L"md5 mismatch, file deleted";
    return again ? L"Installer signature re-check failed, file deleted"
                 : L"Installer signature verification failed, file deleted";
}

std::wstring InstallerFailedText(unsigned long exitCode) {
    wchar_t text[64];
    std::swprintf(text, sizeof(text) / sizeof(text[0]), L"Installer failed with exit code %lu", exitCode);
    return text;
}

std::wstring InstallerNotStartedText(unsigned long error) {
    wchar_t text[64];
    std::swprintf(text, sizeof(text) / sizeof(text[0]), L"Installer could not be started (0x%.8lX)\n", error);
    return text;
}

std::wstring LinkedInstallDirText(std::wstring_view link) {
    return L"无效的目录：“" + std::wstring(link) + L"”是符号链接或联接点，请重新选择";
}

std::wstring InvalidInstallLocationText(std::wstring_view location) {
    return L"客户端的安装位置无效：" + std::wstring(location);
}

std::wstring LinkedInstallLocationText(std::wstring_view link) {
    return L"客户端的安装位置无效：“" + std::wstring(link) + L"”是符号链接或联接点";
}

std::wstring ClientNotStartedText(unsigned long error) {
    wchar_t text[128];
    std::swprintf(text, sizeof(text) / sizeof(text[0]),
                  L"Client not started: no desktop shell to start it as the signed-in user (0x%.8lX)\n", error);
    return text;
}

std::wstring ShellNoAnswerText(unsigned seconds) {
    wchar_t text[128];
    std::swprintf(text, sizeof(text) / sizeof(text[0]),
                  L"Client not started: the desktop shell did not answer within %u seconds\n", seconds);
    return text;
}

}  // namespace update
