#pragma once
// What the install flow tells the user when the download or a proof of the installer
// fails: the kinds of failure and the text of each. No Windows include, so the native
// build tests the texts.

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
    Receive,      // WinHttpReceiveResponse, or one redirect too many
    CreateFile,   // creating the target file
};

// The message of a failed download. HostRefused names `refused` (the host, or the whole
// redirect location) as received; every other step names `error`, the system error code
// of the failure, as 8 upper-case hexadecimal digits.
std::wstring DownloadFailureText(DownloadStep step, unsigned error, std::wstring_view refused);

// The proof of the installer that failed.
enum class ProofFailure {
    Signature,  // no trusted signature of the expected publisher
    Digest,     // the MD5 digest is not the job's
};

// When the proofs ran: right after the download, or again right before the installer starts.
enum class ProofRound {
    AfterDownload,
    BeforeStart,
};

// The message of a failed proof (the installer has been deleted by then).
const wchar_t* ProofFailureText(ProofFailure failure, ProofRound round);

}  // namespace update
