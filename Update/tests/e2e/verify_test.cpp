// The package proofs on their own, over the installers that service.sh signed.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "testsupport/paths.h"
#include "update_job.h"
#include "verify.h"
#include "wincore/crypt.h"
#include "wincore/unique_resource.h"
#include "wincore/wintrust.h"

using update::ComputeFileMd5;
using update::ProveInstaller;
using update::VerifyInstallerSignature;

namespace {

std::wstring Served(const std::wstring& name) {
    wchar_t out[MAX_PATH];
    ::GetFullPathNameW((testsupport::BinDir() + L"\\..\\update_service\\served\\" + name).c_str(), MAX_PATH, out,
                       nullptr);
    return out;
}

bool WriteBytes(const std::wstring& path, const std::vector<BYTE>& bytes) {
    const wincore::UniqueHandle f(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    DWORD written = 0;
    return f && ::WriteFile(f.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
           written == bytes.size();
}

// CryptoAPI's MD5 of bytes in memory, in one call, as upper-case hex.
std::wstring Md5InMemory(const std::vector<BYTE>& bytes) {
    wincore::UniqueCryptProv prov;
    wincore::UniqueCryptHash hash;
    if (!::CryptAcquireContextW(prov.put(), nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT) ||
        !::CryptCreateHash(prov.get(), CALG_MD5, 0, 0, hash.put()) ||
        !::CryptHashData(hash.get(), bytes.data(), static_cast<DWORD>(bytes.size()), 0))
        return L"<no digest>";
    BYTE value[16];
    DWORD length = sizeof(value);
    if (!::CryptGetHashParam(hash.get(), HP_HASHVAL, value, &length, 0)) return L"<no digest>";
    std::wstring text;
    wchar_t two[3];
    for (DWORD i = 0; i < length; ++i) {
        std::swprintf(two, 3, L"%02X", value[i]);
        text += two;
    }
    return text;
}

TEST(PackageProofs, SignatureTable) {
    struct Case {
        const wchar_t* file;
        bool trusted;
    } cases[] = {
        {L"good.exe", true},    // "Brennock Software Co.,Ltd" from the trusted test root
        {L"case.exe", true},    // the same name in other letter case
        {L"other.exe", false},  // another publisher
        {L"rogue.exe", false},  // SHA-256 chain to an untrusted root (Wine's verdict is 0)
        {L"unsigned.exe", false},  {L"tampered.exe", false},  // one byte changed after signing
        {L"truncated.exe", false}, {L"missing.exe", false},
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
    LONG verdict = 0;
    DWORD chain = 0;
    {
        const wincore::TrustVerification trust(WINTRUST_ACTION_GENERIC_VERIFY_V2, data);
        verdict = trust.result();
        if (trust.trusted()) {
            CRYPT_PROVIDER_DATA* p = ::WTHelperProvDataFromStateData(trust.state());
            CRYPT_PROVIDER_SGNR* s = p ? ::WTHelperGetProvSignerFromChain(p, 0, FALSE, 0) : nullptr;
            if (s && s->pChainContext) chain = s->pChainContext->TrustStatus.dwErrorStatus;
        }
    }
    std::printf("WinVerifyTrust(rogue.exe) = 0x%08lX, chain error status 0x%08lX\n",
                static_cast<unsigned long>(verdict), static_cast<unsigned long>(chain));
    if (verdict == 0) {
        EXPECT_NE(chain & (CERT_TRUST_IS_UNTRUSTED_ROOT | CERT_TRUST_IS_PARTIAL_CHAIN), 0u);
    }
    EXPECT_FALSE(VerifyInstallerSignature(path));
}

// The flow proves the file it holds: the proofs read through the handle, whatever file
// the name beside it names. A handle on the good installer proves it under another
// installer's name, and the other way round it fails.
TEST(PackageProofs, TheHandleIsWhatIsProved) {
    const wincore::UniqueHandle good(
        ::CreateFileW(Served(L"good.exe").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    const wincore::UniqueHandle other(
        ::CreateFileW(Served(L"other.exe").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(good && other);
    EXPECT_TRUE(VerifyInstallerSignature(good.get(), Served(L"other.exe")));
    EXPECT_FALSE(VerifyInstallerSignature(other.get(), Served(L"good.exe")));
    // Read from the first byte whatever the handle's position, twice in a row.
    ::SetFilePointer(good.get(), 1000, nullptr, FILE_BEGIN);
    EXPECT_EQ(ComputeFileMd5(good.get()), ComputeFileMd5(Served(L"good.exe")));
    EXPECT_EQ(ComputeFileMd5(good.get()), ComputeFileMd5(Served(L"good.exe")));
    EXPECT_FALSE(ProveInstaller(good.get(), Served(L"other.exe"), ComputeFileMd5(Served(L"good.exe"))).has_value());
    EXPECT_EQ(ProveInstaller(other.get(), Served(L"good.exe"), L""), update::ProofFailure::Signature);
}

TEST(PackageProofs, Md5) {
    // The digest of the signed installer equals md5sum's, in upper case.
    char hex[33] = {};
    {
        const wincore::UniqueHandle f(::CreateFileW(Served(L"good.md5").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                                    OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(f);
        DWORD got = 0;
        ::ReadFile(f.get(), hex, 32, &got, nullptr);
    }
    const std::wstring expected(hex, hex + 32);
    const std::wstring digest = ComputeFileMd5(Served(L"good.exe"));
    EXPECT_TRUE(update::Md5Matches(digest, expected));
    for (wchar_t c : digest) EXPECT_TRUE((c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'F'));

    wchar_t temp[MAX_PATH];
    ::GetTempPathW(MAX_PATH, temp);
    const std::wstring empty = std::wstring(temp) + testsupport::UniqueName(L"empty") + L".bin";
    ASSERT_TRUE(WriteBytes(empty, {}));
    EXPECT_EQ(ComputeFileMd5(empty), L"D41D8CD98F00B204E9800998ECF8427E");
    EXPECT_TRUE(update::Md5Matches(ComputeFileMd5(empty), L"d41d8cd98f00b204e9800998ecf8427e"));

    // Locked for reading by another holder: the empty digest, which matches nothing.
    {
        const wincore::UniqueHandle lock(
            ::CreateFileW(empty.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(lock);
        EXPECT_EQ(ComputeFileMd5(empty), L"");
        EXPECT_FALSE(update::Md5Matches(ComputeFileMd5(empty), L"d41d8cd98f00b204e9800998ecf8427e"));
    }
    ::DeleteFileW(empty.c_str());
    EXPECT_EQ(ComputeFileMd5(empty), L"");  // missing
}

// The file is hashed in blocks as it is read: sizes around and across the block
// boundaries give the digest of the whole file, as one hash of all its bytes does.
TEST(PackageProofs, Md5OfFilesLargerThanOneBlock) {
    wchar_t temp[MAX_PATH];
    ::GetTempPathW(MAX_PATH, temp);
    const std::wstring path = std::wstring(temp) + testsupport::UniqueName(L"blocks") + L".bin";
    constexpr size_t kBlock = 256 * 1024;
    for (size_t size : {kBlock - 1, kBlock, kBlock + 1, 3 * kBlock + 4093}) {
        std::vector<BYTE> bytes(size);
        for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<BYTE>((i * 2654435761u) >> 13);
        ASSERT_TRUE(WriteBytes(path, bytes));
        EXPECT_EQ(ComputeFileMd5(path), Md5InMemory(bytes)) << size;
    }
    ::DeleteFileW(path.c_str());
}

}  // namespace
