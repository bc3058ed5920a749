// The messages of a failed download or proof, a failed installer and a client that
// could not be started, kind by kind: most of them cannot be brought about end to end (a
// failing WinHttpOpen, a second proof that fails after the first passed), so each text is
// pinned here.
#include <gtest/gtest.h>

#include <string>

#include "failure_text.h"

namespace {
using update::DownloadStep;
using update::ProofFailure;
using update::ProofRound;

TEST(DownloadFailureText, EachStepWithItsErrorCodeOrTheRefusedHost) {
    const struct {
        DownloadStep step;
        unsigned error;
        const wchar_t* refused;
        const wchar_t* text;
    } cases[] = {
        {DownloadStep::Open, 12007, L"", L"WinHttpOpen failed (0x00002EE7)\n"},
        {DownloadStep::Connect, 0, L"", L"WinHttpConnect failed (0x00000000)\n"},
        {DownloadStep::OpenRequest, 0xABCDEF01u, L"", L"WinHttpOpenRequest failed (0xABCDEF01)\n"},
        {DownloadStep::Send, 12175, L"", L"WinHttpSendRequest failed (0x00002F8F)\n"},
        {DownloadStep::Receive, 12156, L"", L"WinHttpReceiveResponse failed (0x00002F7C)\n"},
        {DownloadStep::CreateFile, 3, L"x", L"CreateFile failed (0x00000003)\n"},  // a code step ignores the host
        {DownloadStep::Folder, 0x51B, L"", L"CreateDirectory failed (0x0000051B)\n"},
        {DownloadStep::Status, 404, L"", L"Download failed: HTTP status 404\n"},
        {DownloadStep::QueryData, 12030, L"", L"WinHttpQueryDataAvailable failed (0x00002EFE)\n"},
        {DownloadStep::Read, 12002, L"", L"WinHttpReadData failed (0x00002EE2)\n"},
        {DownloadStep::Write, 112, L"", L"WriteFile failed (0x00000070)\n"},  // a full disk
        {DownloadStep::HostRefused, 5, L"evil.example", L"Update host not allowed: evil.example"},
        {DownloadStep::HostRefused, 0, L"https://localhost:8443/a%20b",
         L"Update host not allowed: https://localhost:8443/a%20b"},  // taken as text, never as a format
        {DownloadStep::HostRefused, 0, L"", L"Update host not allowed: "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(update::DownloadFailureText(c.step, c.error, c.refused), c.text) << static_cast<int>(c.step);
}

TEST(ProofFailureText, EachProofInEachRound) {
    EXPECT_STREQ(update::ProofFailureText(ProofFailure::Signature, ProofRound::AfterDownload),
                 L"Installer signature verification failed, file deleted");
    EXPECT_STREQ(update::ProofFailureText(ProofFailure::Digest, ProofRound::AfterDownload),
                 L"md5 mismatch, file deleted");
    EXPECT_STREQ(update::ProofFailureText(ProofFailure::Signature, ProofRound::BeforeStart),
                 L"Installer signature re-check failed, file deleted");
    EXPECT_STREQ(update::ProofFailureText(ProofFailure::Digest, ProofRound::BeforeStart),
                 L"md5 re-check failed, file deleted");
    EXPECT_STREQ(update::ProofFailureText(ProofFailure::Location, ProofRound::BeforeStart),
                 L"Installer path check failed, file deleted");
}

TEST(DownloadFailureText, IncompleteNamesBothCounts) {
    EXPECT_EQ(update::IncompleteDownloadText(348160, 696320), L"Download incomplete: 348160 of 696320 bytes\n");
    EXPECT_EQ(update::IncompleteDownloadText(5000000000ull, 0), L"Download incomplete: 5000000000 of 0 bytes\n");
}

TEST(DownloadFailureText, OversizeAnnouncedOrReceived) {
    EXPECT_EQ(update::OversizeText(8589934592ull, 134217728ull),
              L"Download refused: the installer is 8589934592 bytes, more than 134217728\n");
    EXPECT_EQ(update::OversizeText(0, 1073741824ull), L"Download stopped: more than 1073741824 bytes\n");
}

TEST(InstallFailureText, InstallerExitCodeAndClientStart) {
    EXPECT_EQ(update::InstallerFailedText(2), L"Installer failed with exit code 2");
    EXPECT_EQ(update::InstallerFailedText(0xC0000005ul), L"Installer failed with exit code 3221225477");
    EXPECT_EQ(update::InstallerNotStartedText(193), L"Installer could not be started (0x000000C1)\n");
    EXPECT_EQ(update::ClientNotStartedText(0x80040154ul),
              L"Client not started: no desktop shell to start it as the signed-in user (0x80040154)\n");
    EXPECT_EQ(update::ShellNoAnswerText(15),
              L"Client not started: the desktop shell did not answer within 15 seconds\n");
}

}  // namespace
