// The two proofs of a downloaded installer: its MD5 digest, and an Authenticode
// signature whose signer is the expected publisher.

#include "verify.h"

#include <windows.h>

#include <cstdio>
#include <memory>
#include <new>
#include <vector>

#include "update_job.h"
#include "update_settings.h"
#include "wincore/crypt.h"
#include "wincore/unique_resource.h"
#include "wincore/wintrust.h"

namespace update {

namespace {
// Chain errors that a trusted verdict must not carry. On Windows a chain with them is
// never trusted; a weaker trust provider (Wine's) may still answer 0, and the
// installer then runs elevated, so the signer's chain is checked as well.
constexpr DWORD kUntrustedChainBits = CERT_TRUST_IS_UNTRUSTED_ROOT | CERT_TRUST_IS_PARTIAL_CHAIN;
}  // namespace

std::wstring ComputeFileMd5(const std::wstring& path) {
    const wincore::UniqueHandle file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                                   FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return {};
    return ComputeFileMd5(file.get());
}

std::wstring ComputeFileMd5(HANDLE file) {
    LARGE_INTEGER start{};
    if (!::SetFilePointerEx(file, start, nullptr, FILE_BEGIN)) return {};
    wincore::UniqueCryptProv prov;
    if (!::CryptAcquireContextW(prov.put(), nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT)) return {};
    wincore::UniqueCryptHash hash;
    if (!::CryptCreateHash(prov.get(), CALG_MD5, 0, 0, hash.put())) return {};

    // Hashed block by block as it is read: the digest of the whole file without holding
    // it in memory, and each block hashed while it is still in the cache.
    constexpr DWORD kBlock = 256 * 1024;
    std::unique_ptr<BYTE[]> block(new (std::nothrow) BYTE[kBlock]);
    if (!block) return {};
    for (;;) {
        DWORD got = 0;
        if (!::ReadFile(file, block.get(), kBlock, &got, nullptr)) return {};
        if (got == 0) break;  // end of file
        if (!::CryptHashData(hash.get(), block.get(), got, 0)) return {};
    }
    block.reset();

    DWORD length = 0, lengthSize = sizeof(length);
    if (!::CryptGetHashParam(hash.get(), HP_HASHSIZE, reinterpret_cast<BYTE*>(&length), &lengthSize, 0)) return {};
    std::vector<BYTE> value(length);
    if (!::CryptGetHashParam(hash.get(), HP_HASHVAL, value.data(), &length, 0)) return {};

    std::wstring text;
    wchar_t hex[3];
    for (DWORD i = 0; i < length; ++i) {
        std::swprintf(hex, 3, L"%02X", value[i]);
        text += hex;
    }
    return text;
}

bool VerifyInstallerSignature(const std::wstring& path) {
    const wincore::UniqueHandle file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                                   FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    return VerifyInstallerSignature(file.get(), path);
}

bool VerifyInstallerSignature(HANDLE file, const std::wstring& path) {
    LARGE_INTEGER start{};
    if (!::SetFilePointerEx(file, start, nullptr, FILE_BEGIN)) return false;
    WINTRUST_FILE_INFO fileInfo{};
    fileInfo.cbStruct = sizeof(fileInfo);
    fileInfo.pcwszFilePath = path.c_str();
    fileInfo.hFile = file;  // the provider reads the file through the handle

    WINTRUST_DATA data{};
    data.cbStruct = sizeof(data);
    data.dwUIChoice = WTD_UI_NONE;
    data.fdwRevocationChecks = WTD_REVOKE_NONE;
    data.dwUnionChoice = WTD_CHOICE_FILE;
    data.pFile = &fileInfo;

    const GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    // Verify now, close the verification state when the scope ends (whatever the verdict).
    const wincore::TrustVerification trust(action, data);
    if (!trust.trusted()) return false;
    CRYPT_PROVIDER_DATA* provider = ::WTHelperProvDataFromStateData(trust.state());
    CRYPT_PROVIDER_SGNR* signer = provider ? ::WTHelperGetProvSignerFromChain(provider, 0, FALSE, 0) : nullptr;
    CRYPT_PROVIDER_CERT* cert = signer ? ::WTHelperGetProvCertFromChain(signer, 0) : nullptr;
    const bool chainSound = signer && signer->pChainContext &&
                            (signer->pChainContext->TrustStatus.dwErrorStatus & kUntrustedChainBits) == 0;
    if (!cert || !cert->pCert || !chainSound) return false;
    wchar_t name[512] = {};
    const DWORD n = ::CertGetNameStringW(cert->pCert, CERT_NAME_SIMPLE_DISPLAY_TYPE, 0, nullptr, name, 512);
    return n > 1 && name[0] != L'\0' && ::_wcsicmp(name, settings::kExpectedSignerName) == 0;
}

std::optional<ProofFailure> ProveInstaller(HANDLE file, const std::wstring& path, const std::wstring& expectedMd5) {
    if (!VerifyInstallerSignature(file, path)) return ProofFailure::Signature;
    if (!expectedMd5.empty() && !Md5Matches(ComputeFileMd5(file), expectedMd5)) return ProofFailure::Digest;
    return std::nullopt;
}

}  // namespace update
