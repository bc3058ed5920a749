#pragma once
// What the install flow tells the user when the download or a proof of the installer
// fails, when the installer fails, or when the client cannot be started: the kinds of
// failure and the text of each. No Windows include, so the native build tests the texts.

#include <string>
#include <string_view>

namespace update {

// The download step that failed.
enum class DownloadStep {
    HostRefused,  // a host outside the allow-list, or a redirect to one (or not over HTTPS on 443)
    Open,         // WinHttpOpen
    Connect,      // WinHttpConnect
    OpenRequest,  // WinHttpOpenRequest, or turning WinHTTP's own redirects off
    Send,         // WinHttpSendRequest
    Receive,      // WinHttpReceiveResponse, one redirect too many, or a body of another length than
                  // announced (its text is IncompleteDownloadText's)
    CreateFile,   // creating the target file
    Folder,       // creating the run's download folder (finding the program-data folder included)
    Status,       // an answer other than 200 (after the redirects); `error` is the status code
    QueryData,    // WinHttpQueryDataAvailable during the transfer
    Read,         // WinHttpReadData
    Write,        // writing the file (a full disk)
    TooLarge,     // more than the largest installer allowed: announced, or received (its text is
                  // OversizeText's)
    Cancelled,    // the window was closed: nothing to tell
};

// The message of a failed download. HostRefused names `refused` (the host, or the whole
// redirect location) as received; Status names the HTTP status code `error`; every other
// step names `error`, the system error code of the failure, as 8 upper-case hexadecimal
// digits.
std::wstring DownloadFailureText(DownloadStep step, unsigned error, std::wstring_view refused);
// The message of a download that ended with another byte count than the server announced.
std::wstring IncompleteDownloadText(unsigned long long received, unsigned long long announced);
// The message of an installer larger than `limit` bytes: the length the server announced
// (refused before anything was written), or, when none was announced (`announced` 0), a
// body that grew past the limit.
std::wstring OversizeText(unsigned long long announced, unsigned long long limit);

// The proof of the installer that failed.
enum class ProofFailure {
    Signature,  // no trusted signature of the expected publisher
    Digest,     // the MD5 digest is not the job's
    Location,   // the held file is not where it was created (a link or junction in its path)
};

// When the proofs ran: right after the download, or again right before the installer starts.
enum class ProofRound {
    AfterDownload,
    BeforeStart,
};

// The message of a failed proof (the installer has been deleted by then).
const wchar_t* ProofFailureText(ProofFailure failure, ProofRound round);

// The message of an installer that ended with a non-zero exit code.
std::wstring InstallerFailedText(unsigned long exitCode);
// The message of an installer that could not be started; `error` is the system error
// code, as 8 upper-case hexadecimal digits.
std::wstring InstallerNotStartedText(unsigned long error);
// The message of an install directory that is, or lies under, a link (`link`, the part
// that is one): the user chooses again.
std::wstring LinkedInstallDirText(std::wstring_view link);
// The messages of a recorded install location that is not a fully qualified folder
// (`location`, as recorded), or that is or lies under a link (`link`).
std::wstring InvalidInstallLocationText(std::wstring_view location);
std::wstring LinkedInstallLocationText(std::wstring_view link);

// The message when the client could not be started for the signed-in user (no desktop
// shell to ask); `error` is the HRESULT, as 8 upper-case hexadecimal digits.
std::wstring ClientNotStartedText(unsigned long error);
// The message when the desktop shell did not take the client's start within `seconds`.
std::wstring ShellNoAnswerText(unsigned seconds);

}  // namespace update
