// The package proofs on their own, over the installers that service.sh signed.
#include <gtest/gtest.h>

#include <windows.h>

#include <softpub.h>
#include <wintrust.h>
#include <cstdio>

#include <string>

#include "install.h"
#include "testsupport/paths.h"
#include "update_job.h"

namespace {

std::wstring Served(const std::wstring& name) {
    wchar_t out[MAX_PATH];
    ::GetFullPathNameW((testsupport::BinDir() + L"\\..\\update_service\\served\\" + name).c_str(), MAX_PATH, out, nullptr);
    return out;
}

TEST(PackageProofs, SignatureTable) {
    struct Case {
        const wchar_t* file;
        bool trusted;
    } cases[] = {
        {L"good.exe", true},        // "Brennock Software Co.,Ltd" from the trusted test root
        {L"case.exe", true},        // the same name in other letter case
        {L"other.exe", false},      // another publisher
        {L"rogue.exe", false},      // SHA-256 chain to an untrusted root (Wine's verdict is 0)
        {L"unsigned.exe", false},
        {L"tampered.exe", false},   // one byte changed after signing
        {L"truncated.exe", false},
        {L"missing.exe", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VerifyInstallerSignature(Served(c.file)), c.trusted) << std::string(c.file, c.file + wcslen(c.file));
}

// Why the chain bits are checked: the platform's own verdict on the installer signed
// through an untrusted root. Windows refuses it; Wine 8 answers 0 (trusted), and only
// the signer's chain status shows the untrusted root.
TEST(PackageProofs, UntrustedRootIsCaughtByTheChainStatus) {
    const std::wstring path = Served(L"rogue.exe");
    WINTRUST_FILE_INFO file{sizeof(file), path.c_str(), nullptr, nullptr};
    WINTRUST_DATA data{};
    data.cbStruct = sizeof(data);
    data.dwUIChoice = WTD_UI_NONE;
    data.fdwRevocationChecks = WTD_REVOKE_NONE;
    data.dwUnionChoice = WTD_CHOICE_FILE;
    data.pFile = &file;
    data.dwStateAction = WTD_STATEACTION_VERIFY;
    GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    const LONG verdict = ::WinVerifyTrust(nullptr, &action, &data);
    DWORD chain = 0;
    if (verdict == 0) {
        CRYPT_PROVIDER_DATA* p = ::WTHelperProvDataFromStateData(data.hWVTStateData);
        CRYPT_PROVIDER_SGNR* s = p ? ::WTHelperGetProvSignerFromChain(p, 0, FALSE, 0) : nullptr;
        if (s && s->pChainContext) chain = s->pChainContext->TrustStatus.dwErrorStatus;
    }
    data.dwStateAction = WTD_STATEACTION_CLOSE;
    ::WinVerifyTrust(nullptr, &action, &data);
    std::printf("WinVerifyTrust(rogue.exe) = 0x%08lX, chain error status 0x%08lX\n", static_cast<unsigned long>(verdict),
                static_cast<unsigned long>(chain));
    if (verdict == 0) {
        EXPECT_NE(chain & (CERT_TRUST_IS_UNTRUSTED_ROOT | CERT_TRUST_IS_PARTIAL_CHAIN), 0u);
    }
    EXPECT_FALSE(VerifyInstallerSignature(path));
}

TEST(PackageProofs, Md5) {
    // The digest of the signed installer equals md5sum's, in upper case.
    HANDLE f = ::CreateFileW(Served(L"good.md5").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    char hex[33] = {};
    DWORD got = 0;
    ::ReadFile(f, hex, 32, &got, nullptr);
    ::CloseHandle(f);
    const std::wstring expected(hex, hex + 32);
    const std::wstring digest = ComputeFileMd5(Served(L"good.exe"));
    EXPECT_TRUE(update::Md5Matches(digest, expected));
    for (wchar_t c : digest) EXPECT_TRUE((c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'F'));

    wchar_t temp[MAX_PATH];
    ::GetTempPathW(MAX_PATH, temp);
    const std::wstring empty = std::wstring(temp) + testsupport::UniqueName(L"empty") + L".bin";
    HANDLE e = ::CreateFileW(empty.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ::CloseHandle(e);
    EXPECT_EQ(ComputeFileMd5(empty), L"D41D8CD98F00B204E9800998ECF8427E");
    EXPECT_TRUE(update::Md5Matches(ComputeFileMd5(empty), L"d41d8cd98f00b204e9800998ecf8427e"));

    // Locked for reading by another holder: the empty digest, which matches nothing.
    HANDLE lock = ::CreateFileW(empty.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(lock, INVALID_HANDLE_VALUE);
    EXPECT_EQ(ComputeFileMd5(empty), L"");
    EXPECT_FALSE(update::Md5Matches(ComputeFileMd5(empty), L"d41d8cd98f00b204e9800998ecf8427e"));
    ::CloseHandle(lock);
    ::DeleteFileW(empty.c_str());
    EXPECT_EQ(ComputeFileMd5(empty), L"");  // missing
}

}  // namespace
